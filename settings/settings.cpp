// The settings record, the INI file names and the reading and writing of single keys.
#include "settings/settings.h"

#include "toolkit/numbers.h"
#include "toolkit/paths.h"
#include "toolkit/profile.h"
#include "toolkit/toolkit.h"

namespace pakilo {

namespace {
constexpr size_t kProfileBuffer = 511;

std::string trimSpaces(const std::string& s) {
    const size_t b = s.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    const size_t e = s.find_last_not_of(' ');
    return s.substr(b, e - b + 1);
}

std::string readKey(const std::string& section, const std::string& key, const std::string& file) {
    return trimSpaces(tk::GetProfileString(section, key, tk::ToNativePath(file), kProfileBuffer));
}
}  // namespace

std::string AppIniPath() {
    std::string path = tk::AppPath();
    if (path.empty() || path.back() != '\\') path += "\\";
    return path + tk::AppExeName() + ".ini";
}

std::string FolderIniPath(const std::string& folder) {
    return folder + tk::AppExeName() + ".ini";
}

std::string PictureFolder(const SettingsRecord& settings) {
    return tk::AppPath() + settings.PICDIR;
}

std::string ReadAppIni(const std::string& section, const std::string& key) {
    return readKey(section, key, AppIniPath());
}

tk::Status WriteAppIni(const std::string& section, const std::string& key,
                       const std::string& value) {
    return tk::WriteProfileString(section, key, value, tk::ToNativePath(AppIniPath()));
}

std::string ReadFolderIni(const std::string& section, const std::string& key,
                          const std::string& folder) {
    return readKey(section, key, FolderIniPath(folder));
}

tk::Status WriteFolderIni(const std::string& section, const std::string& key,
                          const std::string& value, const std::string& folder) {
    return tk::WriteProfileString(section, key, value, tk::ToNativePath(FolderIniPath(folder)));
}

int32_t IniInteger(const std::string& text) {
    return tk::CLngSaturate(tk::Val(text));
}
float IniSingle(const std::string& text) {
    return tk::CSngSaturate(tk::Val(text));
}
std::string IniText(int32_t v) {
    return std::to_string(v);
}
std::string IniText(float v) {
    return tk::StrSingle(v);
}

void ReadFolderSettings(SettingsRecord& settings) {
    const std::string folder = PictureFolder(settings);
    settings.PATN = IniSingle(ReadFolderIni("DATA", "PATN", folder));
    settings.TIME = IniInteger(ReadFolderIni("DATA", "TIME", folder));
    settings.ZUREX = IniInteger(ReadFolderIni("DATA", "ZUREX", folder));
    settings.ZUREY = IniInteger(ReadFolderIni("DATA", "ZUREY", folder));
}

tk::Status WriteAllSettings(const SettingsRecord& settings) {
    const std::string folder = PictureFolder(settings);
    tk::Status first;
    auto keep = [&first](tk::Status s) {
        if (first.ok && !s.ok) first = std::move(s);
    };
    keep(WriteFolderIni("DATA", "PATN", IniText(settings.PATN), folder));
    keep(WriteFolderIni("DATA", "TIME", IniText(settings.TIME), folder));
    keep(WriteFolderIni("DATA", "ZUREX", IniText(settings.ZUREX), folder));
    keep(WriteFolderIni("DATA", "ZUREY", IniText(settings.ZUREY), folder));
    keep(WriteAppIni("DATA", "LOCK", IniText(settings.LOCK)));
    keep(WriteAppIni("DATA", "PICLOAD", IniText(settings.PICLOAD)));
    keep(WriteAppIni("DATA", "VERINF", settings.VERINF));
    keep(WriteAppIni("DATA", "PICDIR", settings.PICDIR));
    return first;
}

bool SaveSettingsIfChanged(SettingsRecord& settings, const SettingsSnapshot& snapshot) {
    if (settings.TIME < 50) settings.TIME = 50;
    if (settings == snapshot) return false;
    const tk::Status saved = WriteAllSettings(settings);
    // The settings stay in memory either way; the user learns that they were not kept.
    if (!saved.ok) tk::MsgBox("設定を保存できませんでした。\n" + saved.reason);
    return true;
}

bool PicDirStaysInside(const std::string& picdir) {
    if (picdir.find(':') != std::string::npos) return false;
    size_t start = 0;
    while (start <= picdir.size()) {
        size_t end = picdir.find_first_of("\\/", start);
        if (end == std::string::npos) end = picdir.size();
        if (picdir.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

}  // namespace pakilo
