#include "distribution/build_distribution.h"

#include <filesystem>
#include <span>
#include <system_error>
#include <tuple>

#include "distribution/exe_icon_patch.h"
#include "toolkit/file_guard.h"
#include "toolkit/files.h"
#include "toolkit/paths.h"
#include "toolkit/toolkit.h"
#include "toolkit/xdg_autostart.h"

namespace pakilo {

namespace {
const char kBitmapIcon[] =
    "BMPで作成したアイコンは入れ替えできません。標準のアイコンを使用します。";

// A step of the build that failed: the user reads which file and why, and the build
// stops there; nothing already made is removed.
void reportFailure(const tk::Status& s) {
    tk::MsgBox("配布グループを作れませんでした。\n" + s.reason);
}

std::string bracketed(const std::string& path) {
    return "「" + tk::DisplayPath(path) + "」";
}

// Makes the folders from below the program folder down to `folder`, one level at a time.
// A link on the way would carry the group out of the program folder, and a file where a
// folder should be would take copies meant for a folder: both are refused, naming them.
tk::Status ensureFolder(const std::string& programFolder, const std::string& folder) {
    std::string at = programFolder;
    size_t pos = programFolder.size();
    while (pos < folder.size()) {
        while (pos < folder.size() && folder[pos] == '\\') ++pos;
        if (pos >= folder.size()) break;
        size_t next = folder.find('\\', pos);
        if (next == std::string::npos) next = folder.size();
        at = folder.substr(0, next);
        pos = next;
        if (tk::IsLink(at)) {
            return tk::Status::failure(
                bracketed(at) + "はリンクです。リンク先に書き込まないよう、作成をやめました。");
        }
        if (tk::DirTest(at).empty()) {
            if (tk::Status made = tk::MakeDir(at); !made.ok) return made;
        } else if (!tk::IsDirectory(at)) {
            return tk::Status::failure(
                bracketed(at) + "をフォルダーとして使えません。同じ名前のファイルがあります。");
        }
    }
    if (!tk::ResolvesInside(programFolder, folder)) {
        return tk::Status::failure(bracketed(folder) +
                                   "はプログラムのフォルダーの外を指しています。");
    }
    return tk::Status::success();
}

// Copies one file of at most `limit` bytes. The source must be a plain file, and the
// destination no link (a write would land where it points) and no folder.
tk::Status copyChecked(const std::string& from, const std::string& to, uint64_t limit) {
    std::vector<uint8_t> bytes;
    if (tk::Status read = tk::ReadPlainFile(from, limit, bytes); !read.ok) return read;
    if (tk::IsLink(to)) {
        return tk::Status::failure(
            bracketed(to) + "はリンクです。リンク先に書き込まないよう、コピーをやめました。");
    }
    if (tk::IsDirectory(to)) {
        return tk::Status::failure(bracketed(to) + "はファイルではなくフォルダーです。");
    }
    if (tk::Status written = tk::WriteFileAtomic(to, bytes); !written.ok) return written;
    // A copy is what the source is, an executable included.
    std::error_code ec;
    const std::filesystem::perms mode =
        std::filesystem::status(tk::ToNativePath(from), ec).permissions();
    if (!ec) std::filesystem::permissions(tk::ToNativePath(to), mode, ec);
    return tk::Status::success();
}

bool endsWithIgnoringCase(const std::string& s, const std::string& tail) {
    if (tail.size() > s.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        char a = s[s.size() - tail.size() + i];
        char b = tail[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}
}  // namespace

// The names are cut by characters: a Japanese folder name at a drive root ("画像\\") gives
// 配布(像), never half a character. A PICDIR without its trailing "\\" names the same folder
// as with it.
std::string DistributionFolder(const std::string& programFolder, const std::string& picdir) {
    const std::string folder = tk::AsFolderPath(picdir);
    if (folder == "\\") return programFolder + "\\配布";
    return programFolder + "\\配布(" + tk::DropChars(folder, 1, 1) + ")";
}

std::string DistributionPictureFolder(const std::string& programFolder, const std::string& picdir) {
    const std::string folder = tk::AsFolderPath(picdir);
    if (folder == "\\") return DistributionFolder(programFolder, folder);
    return DistributionFolder(programFolder, folder) + tk::DropChars(folder, 0, 1);
}

namespace {
// The desktop entry that lets file managers and menus show the group's Linux executable,
// with the program folder's icon beside it when the folder has one.
tk::Status writeDesktopEntry(const std::string& programFolder, const std::string& dist) {
    std::string icon;
    if (const std::string png = programFolder + "\\PAKILO.png";
        !tk::DirTest(png).empty() && !tk::IsDirectory(png)) {
        if (tk::Status s = copyChecked(png, dist + "\\PAKILO_R.png", tk::kIconFileLimit); !s.ok)
            return s;
        icon = tk::ToNativePath(dist + "\\PAKILO_R.png").string();
    }
    const std::string exe = tk::ToNativePath(dist + "\\PAKILO_R").string();
    const std::string text = tk::xdg::DesktopEntry("PAKILO_R", exe, icon);
    const std::string entry = dist + "\\PAKILO_R.desktop";
    if (tk::IsLink(entry)) {
        return tk::Status::failure(
            bracketed(entry) + "はリンクです。リンク先に書き込まないよう、コピーをやめました。");
    }
    if (tk::Status s = tk::WriteFileAtomic(
            entry, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        !s.ok) {
        return s;
    }
    // File managers start only an entry that may be executed.
    std::error_code ec;
    std::filesystem::permissions(tk::ToNativePath(entry), std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add, ec);
    return tk::Status::success();
}

// Steps 3 to 8 of a build: the folders and the copies. The first failing step stops it.
tk::Status MakeGroup(const std::string& programFolder, const std::string& base,
                     const std::string& picdir, const std::vector<std::string>& names) {
    if (picdir.size() < 2 && picdir != "\\") {
        return tk::Status::failure("PICDIR「" + picdir + "」は画像格納フォルダを指していません。");
    }
    const std::string pictureFolder = tk::AsFolderPath(programFolder + picdir);
    if (!tk::ResolvesInside(programFolder, pictureFolder, true)) {
        return tk::Status::failure(bracketed(pictureFolder) +
                                   "はプログラムのフォルダーの外を指しています。");
    }
    const std::string dist = DistributionFolder(programFolder, picdir);
    const std::string pictures = DistributionPictureFolder(programFolder, picdir);
    for (const std::string& folder : {dist, pictures}) {
        if (tk::Status s = ensureFolder(programFolder, folder); !s.ok) return s;
    }

    const std::string picturesPrefix = pictures + "\\";
    for (const std::string& name : names) {
        const std::string from = pictureFolder + name;
        // A listed name is one name of the picture folder, and what it names lies there.
        if (!tk::IsPlainName(name) || !tk::ResolvesInside(pictureFolder, from)) {
            return tk::Status::failure(bracketed(from) + "は画像フォルダーの外を指しています。");
        }
        if (tk::Status s = copyChecked(from, picturesPrefix + name, tk::PictureFileLimit(name));
            !s.ok) {
            return s;
        }
    }
    const std::string folderIni = pictureFolder + base + ".ini";
    const std::string appIni = programFolder + "\\" + base + ".ini";
    if (folderIni != appIni && !tk::ResolvesInside(pictureFolder, folderIni)) {
        return tk::Status::failure(bracketed(folderIni) + "は画像フォルダーの外を指しています。");
    }
    const std::tuple<std::string, std::string, uint64_t> copies[] = {
        {folderIni, pictures + "\\PAKILO_R.ini", tk::kIniFileLimit},
        {appIni, dist + "\\PAKILO_R.ini", tk::kIniFileLimit},
        {programFolder + "\\PAKILO.exe", dist + "\\PAKILO_R.exe", tk::kProgramFileLimit},
    };
    for (const auto& [from, to, limit] : copies) {
        if (tk::Status s = copyChecked(from, to, limit); !s.ok) return s;
    }
    // Where the program runs as a native executable of another system, the group carries
    // that one too, so that it runs on both.
    const std::string running = tk::AppExeFile();
    if (!running.empty() && !endsWithIgnoringCase(running, ".exe")) {
        if (tk::Status s = copyChecked(running, dist + "\\PAKILO_R", tk::kProgramFileLimit);
            !s.ok) {
            return s;
        }
        if (tk::Status s = writeDesktopEntry(programFolder, dist); !s.ok) return s;
    }
    return tk::Status::success();
}
}  // namespace

void BuildDistribution(const DistributionSource& source) {
    const std::string dist = DistributionFolder(source.programFolder, source.picdir);
    if (tk::Status s =
            MakeGroup(source.programFolder, source.exeBase, source.picdir, source.pictures);
        !s.ok) {
        reportFailure(s);
        return;
    }
    const std::string& icon = source.icon;
    if (!icon.empty() && !tk::ResolvesInside(source.programFolder + source.picdir, icon)) {
        tk::MsgBox("アイコンを入れ替えできません。標準のアイコンを使用します。\n" +
                   bracketed(icon) + "は画像フォルダーの外を指しています。");
    } else if (!icon.empty()) {
        if (ReadFileSignature(icon) == "BM") {
            tk::MsgBox(kBitmapIcon);
        } else if (tk::Status s = ReplaceExeIcon(dist + "\\PAKILO_R.exe", icon); !s.ok) {
            tk::MsgBox("アイコンを入れ替えできません。標準のアイコンを使用します。\n" + s.reason);
        }
    }
    tk::MsgBox("作成完了");
}

}  // namespace pakilo
