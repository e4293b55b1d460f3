// The boundary between the program's path texts and the file system's paths.
//
// Inside the program every path is UTF-8 text with "\" as its separator, as the INI files
// store them, so that PICDIR and the distribution folder read the same on every platform.
// A path is turned into that form when it enters the program and back when it leaves.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tk {

// Program text -> native path. On Linux every "\" becomes "/", and runs of separators
// collapse into one so that joined texts such as "\home\a" + "\" + "\pic\" stay valid; a
// lone "\" is the root "/". On Windows the text is taken as it is (UTF-8 to wide).
std::filesystem::path ToNativePath(std::string_view programPath);

// Native path -> program text: UTF-8 with "\" separators. On Linux "/home/a/PAKILO"
// becomes "\home\a\PAKILO" and the root "/" becomes "\", like a drive root. On Windows the
// path is only converted to UTF-8 ("/" read as the "\" it means there).
std::string FromNativePath(const std::filesystem::path& native);

// Joins a folder and a name with exactly one "\" between them; an empty folder gives
// the name unchanged.
std::string JoinProgramPath(std::string_view folder, std::string_view name);

}  // namespace tk
