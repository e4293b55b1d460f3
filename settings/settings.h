// The settings record and its two INI files.
//
// The application INI (program folder, named after the executable) holds LOCK, PICLOAD,
// VERINF and PICDIR; the folder INI (in the picture folder, same name) holds the picture
// set's PATN, TIME, ZUREX and ZUREY. With PICDIR "\" both are one file.
#pragma once

#include <cstdint>
#include <string>

#include "toolkit/types.h"

namespace pakilo {

struct SettingsRecord {
    float PATN = 0;      // animation pattern: 0 uniform, 1 random, 2 blink
    int32_t TIME = 500;  // frame interval in ms
    int32_t ZUREX = 0;   // offsets of the mascot in pixels
    int32_t ZUREY = 0;
    int32_t LOCK = 0;           // 0 unlocked
    int32_t PICLOAD = 0;        // 1 shows the loading window at start-up
    std::string VERINF;         // extra text of the about box
    std::string PICDIR = "\\";  // picture folder relative to the program folder

    friend bool operator==(const SettingsRecord&, const SettingsRecord&) = default;
};
using SettingsSnapshot = SettingsRecord;

// The program's own settings are a field of the program state (app/program.h); the
// procedures here take the record they work on.

// File names.
std::string AppIniPath();
std::string FolderIniPath(const std::string& folder);       // folder = program folder & PICDIR
std::string PictureFolder(const SettingsRecord& settings);  // program folder & PICDIR

// One key of the application INI or of a folder INI: the value, surrounding spaces
// removed; "" when the file, section or key is missing.
std::string ReadAppIni(const std::string& section, const std::string& key);
tk::Status WriteAppIni(const std::string& section, const std::string& key,
                       const std::string& value);
std::string ReadFolderIni(const std::string& section, const std::string& key,
                          const std::string& folder);
tk::Status WriteFolderIni(const std::string& section, const std::string& key,
                          const std::string& value, const std::string& folder);

// Number conversions of the INI values.
int32_t IniInteger(const std::string& text);  // leading number, halves to even, saturating
float IniSingle(const std::string& text);
std::string IniText(int32_t v);
std::string IniText(float v);

// PATN, TIME, ZUREX and ZUREY from the current picture folder's INI (missing keys give 0;
// TIME is not raised here).
void ReadFolderSettings(SettingsRecord& settings);
// Writes all eight keys: the picture set's four to the folder INI, then LOCK, PICLOAD,
// VERINF and PICDIR to the application INI. Reports the first failing write.
tk::Status WriteAllSettings(const SettingsRecord& settings);
// Its two halves: the picture set's four keys, and the application INI's four.
tk::Status WriteFolderSettings(const SettingsRecord& settings);
tk::Status WriteAppSettings(const SettingsRecord& settings);
// Raises TIME to 50 and writes everything when any field differs from the snapshot.
// Returns whether it did: the caller then hides the menu's settings item when LOCK is set.
[[nodiscard]] bool SaveSettingsIfChanged(SettingsRecord& settings,
                                         const SettingsSnapshot& snapshot);

// A PICDIR that stays inside the program folder: no drive letter, no ".." component, and
// the leading "\" that keeps it below the program folder (a drive root's PICDIR has none).
bool PicDirStaysInside(const std::string& picdir);
// The picture folder of these settings lies in the program folder, links resolved.
bool PictureFolderInside(const SettingsRecord& settings);

// Why the application INI or a folder INI cannot be used ("" when it can): an INI that is
// no plain file or is larger than 1 MB is neither read (its keys read as "") nor written,
// and a folder INI whose links lead out of its picture folder neither.
std::string AppIniProblem();
std::string FolderIniProblem(const std::string& folder);

}  // namespace pakilo
