#include "tools/pakilo-check/check_folder.h"

#include <vector>

#include "toolkit/files.h"
#include "toolkit/paths.h"
#include "tools/pakilo-check/check_picture.h"

namespace pakilo_check {

int CheckFolder(const std::string& programFolder, tk::Pixel background, std::ostream& out,
                std::ostream& err) {
    tk::Status listed;
    const std::vector<std::string> names = tk::ListFiles(programFolder, kPicturePatterns, &listed);
    if (!listed.ok) {
        err << "pakilo-check: cannot list the folder: " << listed.reason << "\n";
        return 1;
    }
    size_t usable = 0;
    size_t problems = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const PictureCheck c =
            CheckPictureFile(tk::JoinProgramPath(programFolder, names[i]), background);
        out << names[i] << '\t';
        if (c.verdict == Verdict::Unreadable && c.width == 0) {
            out << "-\t-\t-\t";
        } else {
            out << c.width << 'x' << c.height << '\t' << ColourText(c.key) << '\t' << c.rects
                << '\t';
        }
        out << VerdictText(c) << '\n';
        if (c.verdict != Verdict::Ok) {
            ++problems;
        } else if (i < kMaxFrames) {
            ++usable;  // beyond the store's size a good picture is still left out
        }
    }
    out << names.size() << (names.size() == 1 ? " picture, " : " pictures, ") << usable
        << " usable";
    if (names.size() > kMaxFrames) {
        out << "; more than " << kMaxFrames << ": only the first " << kMaxFrames << " are loaded, "
            << names.size() - kMaxFrames << " left out";
    }
    if (names.empty()) out << "; the mascot shows nothing from this folder";
    out << '\n';
    const bool allShown = problems == 0 && names.size() <= kMaxFrames && !names.empty();
    return allShown ? 0 : 1;
}

}  // namespace pakilo_check
