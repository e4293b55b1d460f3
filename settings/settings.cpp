// The settings record, the INI file names and the reading and writing of single keys.
#include "settings/settings.h"

#include "toolkit/file_guard.h"
#include "toolkit/files.h"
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

std::string readKey(const std::string& section, const std::string& key, const std::string& file,
                    const std::string& problem) {
    if (!problem.empty()) return {};
    return trimSpaces(tk::GetProfileString(section, key, tk::ToNativePath(file), kProfileBuffer));
}

// Why an INI file that exists cannot be used: not a plain file, or larger than an INI file of
// this program can be. A missing file is fine: it reads as empty, and a write creates it.
std::string fileProblem(const std::string& file) {
    if (tk::DirTest(file).empty() && !tk::IsLink(file)) return {};
    const tk::Status checked = tk::CheckPlainFile(file, tk::kIniFileLimit);
    return checked.ok ? std::string() : checked.reason;
}

// A write goes through the user's link to the file it names, so the link stays a link.
tk::Status writeKey(const std::string& section, const std::string& key, const std::string& value,
                    const std::string& file, const std::string& problem) {
    if (!problem.empty()) return tk::Status::failure(problem);
    std::string target;
    if (tk::Status s = tk::WriteTarget(file, target); !s.ok) return s;
    return tk::WriteProfileString(section, key, value, tk::ToNativePath(target));
}
}  // namespace

std::string AppIniProblem() {
    return fileProblem(AppIniPath());
}

std::string FolderIniProblem(const std::string& folder) {
    const std::string file = FolderIniPath(folder);
    // With PICDIR "\" the folder INI is the application INI, which is the user's own.
    if (file == AppIniPath()) return AppIniProblem();
    if (!tk::ResolvesInside(folder, file)) {
        return "「" + file +
               "」はリンクで、画像フォルダーの外のファイルを指しているため使いません。";
    }
    return fileProblem(file);
}

std::string AppIniPath() {
    std::string path = tk::AppPath();
    if (path.empty() || path.back() != '\\') path += "\\";
    return path + tk::AppExeName() + ".ini";
}

std::string FolderIniPath(const std::string& folder) {
    return folder + tk::AppExeName() + ".ini";
}

std::string PictureFolder(const SettingsRecord& settings) {
    return tk::AsFolderPath(tk::AppPath() + settings.PICDIR);
}

std::string ReadAppIni(const std::string& section, const std::string& key) {
    return readKey(section, key, AppIniPath(), AppIniProblem());
}

tk::Status WriteAppIni(const std::string& section, const std::string& key,
                       const std::string& value) {
    return writeKey(section, key, value, AppIniPath(), AppIniProblem());
}

std::string ReadFolderIni(const std::string& section, const std::string& key,
                          const std::string& folder) {
    return readKey(section, key, FolderIniPath(folder), FolderIniProblem(folder));
}

tk::Status WriteFolderIni(const std::string& section, const std::string& key,
                          const std::string& value, const std::string& folder) {
    return writeKey(section, key, value, FolderIniPath(folder), FolderIniProblem(folder));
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

namespace {
struct FirstFailure {
    tk::Status first;
    void keep(tk::Status s) {
        if (first.ok && !s.ok) first = std::move(s);
    }
};
}  // namespace

tk::Status WriteFolderSettings(const SettingsRecord& settings) {
    const std::string folder = PictureFolder(settings);
    FirstFailure f;
    f.keep(WriteFolderIni("DATA", "PATN", IniText(settings.PATN), folder));
    f.keep(WriteFolderIni("DATA", "TIME", IniText(settings.TIME), folder));
    f.keep(WriteFolderIni("DATA", "ZUREX", IniText(settings.ZUREX), folder));
    f.keep(WriteFolderIni("DATA", "ZUREY", IniText(settings.ZUREY), folder));
    return f.first;
}

tk::Status WriteAppSettings(const SettingsRecord& settings) {
    FirstFailure f;
    f.keep(WriteAppIni("DATA", "LOCK", IniText(settings.LOCK)));
    f.keep(WriteAppIni("DATA", "PICLOAD", IniText(settings.PICLOAD)));
    f.keep(WriteAppIni("DATA", "VERINF", settings.VERINF));
    f.keep(WriteAppIni("DATA", "PICDIR", settings.PICDIR));
    return f.first;
}

tk::Status WriteAllSettings(const SettingsRecord& settings) {
    FirstFailure f;
    f.keep(WriteFolderSettings(settings));
    f.keep(WriteAppSettings(settings));
    return f.first;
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
    // Joined to a program folder that does not end with a backslash, a PICDIR without its
    // leading one would name a sibling of the program folder ("pic\" gives "<folder>pic").
    const std::string programFolder = tk::AppPath();
    const bool rootFolder = !programFolder.empty() && programFolder.back() == '\\';
    if (!rootFolder && (picdir.empty() || picdir.front() != '\\')) return false;
    size_t start = 0;
    while (start <= picdir.size()) {
        size_t end = picdir.find_first_of("\\/", start);
        if (end == std::string::npos) end = picdir.size();
        if (picdir.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool PictureFolderInside(const SettingsRecord& settings) {
    return PicDirStaysInside(settings.PICDIR) &&
           tk::ResolvesInside(tk::AppPath(), PictureFolder(settings), true);
}

}  // namespace pakilo
