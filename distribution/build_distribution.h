// The distribution group: a folder in the program folder with the program copied as
// PAKILO_R, both INI files and the current picture set.
#pragma once

#include <string>

namespace pakilo {

class Form2;

void BuildDistribution(Form2& dialog);

// The distribution folder and its picture subfolder for a PICDIR.
std::string DistributionFolder(const std::string& programFolder, const std::string& picdir);
std::string DistributionPictureFolder(const std::string& programFolder, const std::string& picdir);

}  // namespace pakilo
