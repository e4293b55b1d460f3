#include "distribution/build_distribution.h"

#include "distribution/exe_icon_patch.h"
#include "toolkit/files.h"
#include "toolkit/toolkit.h"

namespace pakilo {

namespace {
const char kBitmapIcon[] =
    "BMPで作成したアイコンは入れ替えできません。標準のアイコンを使用します。";

// A step of the build that failed: the user reads which file and why, and the build
// stops there; nothing already made is removed.
void reportFailure(const tk::Status& s) {
    tk::MsgBox("配布グループを作れませんでした。\n" + s.reason);
}

tk::Status ensureFolder(const std::string& path) {
    if (tk::DirTest(path).empty()) {
        tk::Status made = tk::MakeDirs(path);
        if (!made.ok) return made;
    }
    if (!tk::IsDirectory(path)) {
        return tk::Status::failure("Cannot use \"" + path +
                                   "\" as a folder: a file of that name is in the way.");
    }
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

std::string DistributionFolder(const std::string& programFolder, const std::string& picdir) {
    if (picdir == "\\") return programFolder + "\\配布";
    return programFolder + "\\配布(" + picdir.substr(1, picdir.size() - 2) + ")";
}

std::string DistributionPictureFolder(const std::string& programFolder, const std::string& picdir) {
    if (picdir == "\\") return DistributionFolder(programFolder, picdir);
    return DistributionFolder(programFolder, picdir) + picdir.substr(0, picdir.size() - 1);
}

namespace {
// Steps 3 to 8 of a build: the folders and the copies. The first failing step stops it.
tk::Status MakeGroup(const std::string& programFolder, const std::string& base,
                     const std::string& picdir, const std::vector<std::string>& names) {
    if (picdir.size() < 2 && picdir != "\\") {
        return tk::Status::failure("PICDIR \"" + picdir + "\" names no picture folder");
    }
    const std::string pictureFolder = programFolder + picdir;
    const std::string dist = DistributionFolder(programFolder, picdir);
    const std::string pictures = DistributionPictureFolder(programFolder, picdir);
    for (const std::string& folder : {dist, pictures}) {
        if (tk::Status s = ensureFolder(folder); !s.ok) return s;
    }

    const std::string picturesPrefix = pictures + "\\";
    for (const std::string& name : names) {
        if (tk::Status s = tk::FileCopy(pictureFolder + name, picturesPrefix + name); !s.ok) {
            return s;
        }
    }
    const std::pair<std::string, std::string> copies[] = {
        {pictureFolder + base + ".ini", pictures + "\\PAKILO_R.ini"},
        {programFolder + "\\" + base + ".ini", dist + "\\PAKILO_R.ini"},
        {programFolder + "\\PAKILO.exe", dist + "\\PAKILO_R.exe"},
    };
    for (const auto& [from, to] : copies) {
        if (tk::Status s = tk::FileCopy(from, to); !s.ok) return s;
    }
    // Where the program runs as a native executable of another system, the group carries
    // that one too, so that it runs on both.
    const std::string running = tk::AppExeFile();
    if (!running.empty() && !endsWithIgnoringCase(running, ".exe")) {
        if (tk::Status s = tk::FileCopy(running, dist + "\\PAKILO_R"); !s.ok) return s;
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
    if (!icon.empty()) {
        if (ReadFileSignature(icon) == "BM") {
            tk::MsgBox(kBitmapIcon);
        } else if (tk::Status s = ReplaceExeIcon(dist + "\\PAKILO_R.exe", icon); !s.ok) {
            tk::MsgBox("アイコンを入れ替えできません。標準のアイコンを使用します。\n" + s.reason);
        }
    }
    tk::MsgBox("作成完了");
}

}  // namespace pakilo
