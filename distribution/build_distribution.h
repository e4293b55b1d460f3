// The distribution group: a folder in the program folder with the program copied as
// PAKILO_R, both INI files and the current picture set.
#pragma once

#include <string>
#include <vector>

namespace pakilo {

// What a build copies and patches.
struct DistributionSource {
    std::string programFolder;          // the program folder, as tk::AppPath() gives it
    std::string exeBase;                // the executable's base name, which the INI files carry
    std::string picdir;                 // PICDIR of the picture set
    std::vector<std::string> pictures;  // the picture set's file names in its folder
    std::string icon;                   // full path of the icon for the copy; "" for none
};

// Makes the group and patches the icon into its copy of the program, reporting each
// outcome with a message.
void BuildDistribution(const DistributionSource& source);

// The distribution folder and its picture subfolder for a PICDIR.
std::string DistributionFolder(const std::string& programFolder, const std::string& picdir);
std::string DistributionPictureFolder(const std::string& programFolder, const std::string& picdir);

}  // namespace pakilo
