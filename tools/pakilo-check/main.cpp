// pakilo-check: what the mascot will make of a picture set, for the people who make them.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "tools/pakilo-check/check_folder.h"
#include "tools/pakilo-check/check_picture.h"
#include "tools/pakilo-check/convert_set.h"
#include "tools/pakilo-check/native_files.h"
#include "tools/pakilo-check/set_sheet.h"

namespace {

const char kUsage[] =
    "usage: pakilo-check [--background #RRGGBB] [--json] FOLDER\n"
    "       pakilo-check [--background #RRGGBB] --rgndata PICTURE\n"
    "       pakilo-check [--alpha N] [--force] --convert SRC DST\n"
    "       pakilo-check [--background #RRGGBB] --sheet OUT.png FOLDER\n"
    "\n"
    "FOLDER: lists every picture the mascot would load from the folder (*.BMP, *.GIF,\n"
    "*.JPG, *.JPEG, in frame order) with its size, key colour, rectangle count and what\n"
    "has to be fixed, then the pictures it would skip and the problems of the set.\n"
    "--json: the same as one JSON object.\n"
    "--rgndata PICTURE: writes the region data the mascot stores for the picture\n"
    "(header and rectangles) to stdout.\n"
    "--convert SRC DST: turns the art in SRC (PNG with alpha, BMP, GIF with all its\n"
    "frames, JPEG) into 24-bit BMP frames in DST, numbered in the natural order of the\n"
    "names; pixels with alpha below N (--alpha, default 128) become the key colour.\n"
    "DST must be empty unless --force is given; SRC's INI file is copied.\n"
    "--sheet OUT.png FOLDER: draws every frame as the mascot shows it, over a\n"
    "checkerboard with its outline, number, name and problems, into one PNG picture.\n"
    "--background: the colour transparent GIF pixels take (default #F0F0F0, the menu\n"
    "colour).\n"
    "--: every argument after it is a path.\n"
    "\n"
    "Exit status: 0 when every picture is usable (or the conversion is done), 1 when a\n"
    "picture has a problem, 2 for a usage error or when the output cannot be written.\n";

// Prints the reason and the whole usage text to stderr, so stdout stays empty for a caller that
// pipes it. It returns the status so that main can leave with one return statement.
int usageError(const std::string& why) {
    std::cerr << "pakilo-check: " << why << "\n" << kUsage;
    return 2;
}

// Everything a mode writes to stdout goes through here, so that an output that cannot be
// written (a full disk, a closed pipe) gives status 2 instead of a report nobody saw.
bool writeOut(const std::string& text) {
    // fwrite may only fill the stdio buffer, so a full disk can show up as late as fflush; both
    // have to succeed. An empty text passes the first test (0 == 0) and still gets flushed.
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() &&
           std::fflush(stdout) == 0;
}

int outputError() {
    std::cerr << "pakilo-check: cannot write to stdout\n";
    return 2;
}

// Runs the same picture check as a reader of the verdict would expect, then writes the record's
// raw bytes or one line on stderr. All results other than Ok give status 1; only a failed stdout
// gives 2.
int writeRgnData(const std::string& file, tk::Pixel background) {
    std::vector<uint8_t> bytes;
    pakilo_check::PictureCheck c;
    if (const tk::Status read = pakilo_check::ReadBytes(pakilo_check::UserPath(file), bytes);
        !read.ok) {
        // Only the reason is filled in here, so this path depends on a default PictureCheck having
        // a verdict other than Ok; otherwise the code below would use a record that was not made.
        c.reason = read.reason;
    } else {
        c = pakilo_check::CheckPictureBytes(bytes, background);
    }
    if (c.verdict != pakilo_check::Verdict::Ok) {
        std::cerr << "pakilo-check: " << file << ": " << pakilo_check::VerdictText(c);
        if (c.verdict == pakilo_check::Verdict::TooLarge) {
            std::cerr << " (" << c.rects << " rectangles; a record holds "
                      << pakilo::RegionRecord::kMaxRects << ")";
        }
        std::cerr << "\n";
        return 1;
    }
    // The length is passed explicitly because region data holds zero bytes, at which a plain C
    // string would end. Bytes of the record past dataSize() are not written.
    const std::string data(reinterpret_cast<const char*>(c.record->bytes.data()),
                           c.record->dataSize());
    return writeOut(data) ? 0 : outputError();
}

}  // namespace

// Works in three steps: the loop collects flags and paths, the next tests refuse combinations that
// do not belong together, then one mode runs. No folder or picture is touched before the
// combinations are accepted.
int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    tk::Pixel background = pakilo_check::kDefaultBackground;
    bool rgnData = false;
    bool json = false;
    bool convert = false;
    bool force = false;
    int alpha = 128;
    // Kept apart from alpha because an explicit "--alpha 128" equals the default, and the test
    // after the loop must still notice that the option was given.
    bool alphaGiven = false;
    std::string sheet;
    bool sheetGiven = false;
    std::vector<std::string> paths;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Paths and options may be mixed in any order. A lone "-" and an empty argument are
        // shorter than two characters and count as paths.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            paths.push_back(a);
        } else if (a == "--") {
            optionsEnded = true;
        } else if (a == "--help" || a == "-h") {
            // Arguments are handled from left to right: "--help --bogus" prints the help with
            // status 0, while "--bogus --help" is already a usage error.
            return writeOut(kUsage) ? 0 : outputError();
        } else if (a == "--background") {
            if (i + 1 == args.size() || !pakilo_check::ParseColour(args[i + 1], background)) {
                return usageError("--background needs a colour #RRGGBB");
            }
            ++i;
        } else if (a == "--alpha") {
            // A missing value becomes an empty string, which the next test refuses together with
            // malformed ones.
            const std::string v = i + 1 < args.size() ? args[i + 1] : "";
            // The length and digit tests must come before std::stoi, which throws on text without
            // a number or on one too large for int. "007" is accepted as 7; "-1", "0", "256" and
            // "1000" are refused.
            if (v.empty() || v.size() > 3 ||
                v.find_first_not_of("0123456789") != std::string::npos || std::stoi(v) < 1 ||
                std::stoi(v) > 255) {
                return usageError("--alpha needs a number from 1 to 255");
            }
            alpha = std::stoi(v);
            alphaGiven = true;
            ++i;
        } else if (a == "--rgndata") {
            rgnData = true;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--convert") {
            convert = true;
        } else if (a == "--force") {
            force = true;
        } else if (a == "--sheet") {
            if (i + 1 == args.size()) return usageError("--sheet needs the PNG file to write");
            // The next argument is taken as the file name even when it begins with "-".
            sheet = args[++i];
            sheetGiven = true;
        } else {
            return usageError("unknown option " + a);
        }
    }
    // Each flag adds 0 or 1, so a sum above 1 means two different modes; giving the same mode
    // twice still adds up to 1.
    if (int(rgnData) + int(convert) + int(sheetGiven) > 1)
        return usageError("--rgndata, --convert and --sheet are separate modes");
    if (json && (rgnData || convert || sheetGiven))
        return usageError("--json goes with a folder check only");
    if ((force || alphaGiven) && !convert)
        return usageError("--alpha and --force go with --convert");

    if (convert) {
        if (paths.size() != 2) return usageError("--convert needs a source and a target folder");
        pakilo_check::ConvertOptions options;
        options.alphaThreshold = alpha;
        options.force = force;
        std::string report;
        std::string errors;
        const int status = pakilo_check::ConvertSet(paths[0], paths[1], options, report, errors);
        // Both texts are printed whatever the status is. A failure on stdout then replaces
        // ConvertSet's status with 2.
        std::cerr << errors;
        if (!writeOut(report)) return outputError();
        return status;
    }
    if (paths.empty()) {
        return usageError(rgnData ? "--rgndata needs a picture" : "no folder given");
    }
    if (paths.size() > 1) return usageError("one folder or picture only");
    if (rgnData) return writeRgnData(paths[0], background);

    // The folder goes in twice: as a native path to read from and as the text the user typed.
    const pakilo_check::FolderReport report =
        pakilo_check::CheckFolder(pakilo_check::UserPath(paths[0]), paths[0], background);
    if (!report.listed) {
        // Not a set with problems but a folder that is not there: the user's error.
        std::cerr << "pakilo-check: " << report.listError << "\n";
        return 2;
    }
    if (sheetGiven) {
        // The sheet is written before the report is printed, so when it fails, stdout stays empty
        // and the status is 2. When it succeeds, the text report still follows, as --json was
        // refused with --sheet.
        if (const tk::Status s = pakilo_check::WriteSheet(report, pakilo_check::UserPath(sheet));
            !s.ok) {
            std::cerr << "pakilo-check: " << s.reason << "\n";
            return 2;
        }
    }
    if (!writeOut(json ? pakilo_check::JsonText(report) : pakilo_check::RowsText(report)))
        return outputError();
    // Reached only once the report has been written in full, so the check's own result is not
    // mixed up with an output failure.
    return pakilo_check::ExitStatus(report);
}
