// pakilo-check FOLDER | pakilo-check --rgndata PICTURE: checks pictures for the mascot.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "toolkit/paths.h"
#include "tools/pakilo-check/check_folder.h"
#include "tools/pakilo-check/check_picture.h"

namespace {

const char kUsage[] =
    "usage: pakilo-check [--background #RRGGBB] FOLDER\n"
    "       pakilo-check [--background #RRGGBB] --rgndata PICTURE\n"
    "\n"
    "FOLDER: lists every picture the mascot would load from the folder (*.BMP, *.GIF,\n"
    "*.JPG, *.JPEG, in frame order) with its size, key colour, rectangle count and\n"
    "whether it is usable. Exit 0 when every picture will be shown, 1 otherwise.\n"
    "--rgndata PICTURE: writes the region data the mascot stores for the picture\n"
    "(header and rectangles) to stdout.\n"
    "--background: the colour transparent GIF pixels take (default #F0F0F0, the menu\n"
    "colour).\n";

int usageError(const std::string& why) {
    std::cerr << "pakilo-check: " << why << "\n" << kUsage;
    return 2;
}

int writeRgnData(const std::string& nativePath, tk::Pixel background) {
    const std::string path = tk::FromNativePath(nativePath);
    const pakilo_check::PictureCheck c = pakilo_check::CheckPictureFile(path, background);
    if (c.verdict != pakilo_check::Verdict::Ok) {
        std::cerr << "pakilo-check: " << nativePath << ": " << pakilo_check::VerdictText(c);
        if (c.verdict == pakilo_check::Verdict::TooLarge) {
            std::cerr << " (" << c.rects << " rectangles; a record holds "
                      << pakilo::RegionRecord::kMaxRects << ")";
        }
        std::cerr << "\n";
        return 1;
    }
    const size_t size = c.record->dataSize();
    if (std::fwrite(c.record->bytes.data(), 1, size, stdout) != size || std::fflush(stdout) != 0) {
        std::cerr << "pakilo-check: cannot write to stdout\n";
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    tk::Pixel background = pakilo_check::kDefaultBackground;
    bool rgnData = false;
    std::string target;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--help" || a == "-h") {
            std::cout << kUsage;
            return 0;
        }
        if (a == "--background") {
            if (i + 1 == args.size() || !pakilo_check::ParseColour(args[i + 1], background)) {
                return usageError("--background needs a colour #RRGGBB");
            }
            ++i;
        } else if (a == "--rgndata") {
            rgnData = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + a);
        } else if (!target.empty()) {
            return usageError("one folder or picture only");
        } else {
            target = a;
        }
    }
    if (target.empty())
        return usageError(rgnData ? "--rgndata needs a picture" : "no folder given");
    if (rgnData) return writeRgnData(target, background);
    return pakilo_check::CheckFolder(tk::FromNativePath(target), background, std::cout, std::cerr);
}
