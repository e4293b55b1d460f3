/*
 * Checks a folder of pictures as one set and puts the findings into words. CheckFolder fills a
 * FolderReport in steps: it lists the names, notes pictures that are not part of the set, checks
 * the rest in parallel, then compares them with each other for the common key colour and the name
 * order. RowsText, JsonText and ExitStatus only read the finished report, as a table, as JSON and
 * as a process status. The comparisons need every single check done, so they start after the
 * threads are joined.
 */
#include "tools/pakilo-check/check_folder.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>

// The pictures are checked on several threads where the standard library has them.
#if defined(_GLIBCXX_HAS_GTHREADS) || defined(_LIBCPP_HAS_THREADS) || !defined(__GLIBCXX__)
#define PAKILO_CHECK_THREADS 1
#include <system_error>
#include <thread>
#else
// Without thread support the calling thread does all the checks with the same lambda, so the
// report comes out the same.
#define PAKILO_CHECK_THREADS 0
#endif

#include "toolkit/files.h"
#include "tools/pakilo-check/native_files.h"
#include "tools/pakilo-check/natural_order.h"

namespace pakilo_check {

namespace fs = std::filesystem;

namespace {

// Pictures of formats the mascot does not load, told by their names' endings. Icons and
// INI files belong in a picture folder and are not pictures of the set.
const char* const kOtherPictureEndings[] = {
    ".png", ".apng", ".webp", ".tif", ".tiff", ".avif", ".heic", ".heif", ".jxl", ".psd", ".tga",
    ".pcx", ".xcf",  ".svg",  ".ppm", ".pnm",  ".jfif", ".jpe",  ".dib",  ".jp2", ".qoi"};

// Changes ASCII letters only and ignores the locale, so the bytes of UTF-8 names pass through as
// they are.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool endsWith(const std::string& s, const std::string& end) {
    // The size test comes first, since the subtraction would wrap for a name shorter than the
    // ending.
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// A lossy picture has a fringe when a good part of its pixels lies near the key colour:
// a few such pixels in a photo's art are no fringe, one in every two hundred is.
bool ManyNearKey(const PictureCheck& c) {
    // At 100 x 100 pixels, 50 near pixels are enough, as 50 * 200 = 10000. At 40 x 40 the ratio
    // alone would ask for 8, so the minimum of 16 decides.
    const size_t pixels = static_cast<size_t>(c.width) * static_cast<size_t>(c.height);
    return c.format == ArtFormat::Jpeg && c.nearKey >= 16 && c.nearKey * 200 >= pixels;
}

// Whether a picture's corner says what the set's key is. A transparent GIF corner takes the
// surface's colour, whatever the others' key; an invisible picture shows no box, whatever
// its colour.
bool votes(const PictureCheck& c) {
    // A picture with too many rectangles still votes: its corner was read, and only its outline is
    // the trouble.
    return c.verdict != Verdict::Unreadable && !c.transparentCorner && c.rects > 0;
}

}  // namespace

// The codes are what JsonText writes, so whoever reads that output depends on their spelling. They
// also stand in for a sentence where ProblemWords and SetProblemWords have none.
const char* ProblemCode(Problem p) {
    switch (p) {
        case Problem::Unreadable:
            return "unreadable";
        case Problem::TooComplex:
            return "too-complex";
        case Problem::NotLoaded:
            return "not-loaded";
        case Problem::EmptyOutline:
            return "empty-outline";
        case Problem::KeyDiffers:
            return "key-differs";
        case Problem::KeyNotExact:
            return "key-not-exact";
        case Problem::FirstFrameOnly:
            return "first-frame-only";
        case Problem::NotAFrameFormat:
            return "not-a-frame-format";
        case Problem::NameOrder:
            return "name-order";
    }
    return "unknown";
}

FolderReport CheckFolder(const fs::path& folder, const std::string& folderText,
                         tk::Pixel background) {
    FolderReport report;
    report.folder = folderText;
    std::vector<std::string> all;
    // On failure the report holds only the folder and the reason. RowsText and JsonText do not
    // print that reason, so a caller has to look at listed and listError itself.
    if (const tk::Status listed = ListPlainFiles(folder, all); !listed.ok) {
        report.listError = listed.reason;
        return report;
    }
    report.listed = true;
    const std::vector<std::string> names = MatchingNames(all, kPicturePatterns);

    for (const std::string& name : all) {
        // The search works only while names is sorted by this same ListOrderLess; a change of
        // order in one place needs the other changed too.
        if (std::binary_search(
                names.begin(), names.end(), name,
                [](const std::string& a, const std::string& b) { return tk::ListOrderLess(a, b); }))
            continue;
        const std::string lower = lowerAscii(name);
        if (endsWith(lower, ".ini") || endsWith(lower, ".ico")) continue;
        std::string format;
        // A first guess from the ending, without its dot and in capitals: "a.webp" gives "WEBP".
        // It stands when the content below cannot be read or is not recognised.
        for (const char* e : kOtherPictureEndings) {
            if (endsWith(lower, e)) {
                format = std::string(e).substr(1);
                for (char& c : format)
                    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            }
        }
        std::vector<uint8_t> head;
        // Content outranks the name: a file called a.png that starts with "BM" is noted as BMP,
        // and a picture without a known ending is found as well. Sixteen bytes are enough, because
        // the longest signature test, for WebP, looks at 12.
        if (ReadHead(folder / fs::path(name), 16, head).ok) {
            const ArtFormat f = RecogniseArt(head);
            if (f != ArtFormat::Unknown) format = ArtFormatName(f);
        }
        // Neither its ending nor its content makes it a picture, so the file is left out of the
        // report.
        if (format.empty()) continue;
        report.skipped.push_back({name, format});
    }

    // Each picture's check depends on its file alone: they run side by side, and their
    // rows are then read in the set's order.
    std::vector<PictureCheck> checks(names.size());
    // The only state the threads change together. The results are sized beforehand and each index
    // goes to one thread, so no two write the same element and no lock is needed.
    std::atomic<size_t> nextCheck{0};
    auto checkPictures = [&] {
        // fetch_add gives each caller the next index. With 3 pictures and 2 threads the indexes 0,
        // 1 and 2 are worked on, and 3 and 4 tell the threads to stop.
        for (size_t i; (i = nextCheck.fetch_add(1)) < names.size();) {
            std::vector<uint8_t> bytes;
            if (const tk::Status read = ReadBytes(folder / fs::path(names[i]), bytes); !read.ok) {
                checks[i].reason = read.reason;
            } else {
                checks[i] = CheckPictureBytes(bytes, background);
            }
        }
    };
#if PAKILO_CHECK_THREADS
    std::vector<std::thread> helpers;
    // At most 4 threads counting this one, so at most 3 helpers. hardware_concurrency may return 0
    // when it does not know; the loop from 1 then starts no helper.
    const unsigned cores = std::min(std::thread::hardware_concurrency(), 4u);
    // Starting a thread can fail when the system has none to give. The exception must not leave
    // the function, as destroying the helpers already started without joining them would end the
    // program.
    try {
        for (unsigned t = 1; t < cores && t < names.size(); ++t)
            helpers.emplace_back(checkPictures);
    } catch (const std::system_error&) {
        // Fewer helpers: this thread checks what they do not.
    }
    // This thread works too, and because the loop runs until the indexes are used up, every
    // picture is checked even with no helper at all.
    checkPictures();
    // Only after the joins are the elements written by the helpers complete and visible here.
    for (std::thread& t : helpers) t.join();
#else
    checkPictures();
#endif

    std::map<tk::Pixel, size_t> keyVotes;
    for (size_t i = 0; i < names.size(); ++i) {
        PictureRow row;
        row.file = names[i];
        row.check = std::move(checks[i]);
        // A reference into row, so row may be moved into the report only after the last use of c.
        const PictureCheck& c = row.check;
        if (c.verdict == Verdict::Unreadable) row.problems.push_back(Problem::Unreadable);
        if (c.verdict == Verdict::TooLarge) row.problems.push_back(Problem::TooComplex);
        // i counts from 0, so the picture at index kMaxFrames is the first one left out.
        if (i >= kMaxFrames) row.problems.push_back(Problem::NotLoaded);
        // Needs the Ok verdict, since an unreadable picture has no outline to judge and already
        // has its own problem.
        if (c.verdict == Verdict::Ok && c.rects == 0) row.problems.push_back(Problem::EmptyOutline);
        if (votes(c)) ++keyVotes[c.key];
        if (c.verdict != Verdict::Unreadable && ManyNearKey(c))
            row.problems.push_back(Problem::KeyNotExact);
        if (c.gifFrames > 1) row.problems.push_back(Problem::FirstFrameOnly);
        report.pictures.push_back(std::move(row));
    }

    // A corner that differs from the set's key only as a lossy picture's corner does is
    // still the key: the frame is cut against its own corner. One far from it is art.
    // The set's key: the colour most corners have; between equally many, the earliest.
    size_t best = 0;
    for (const PictureRow& row : report.pictures) {
        const PictureCheck& c = row.check;
        if (!votes(c)) continue;
        // Strictly greater, so the earlier colour wins a tie: with the corners A, B, B, A both
        // have 2 votes, A is met first and B does not replace it.
        if (keyVotes[c.key] > best) {
            best = keyVotes[c.key];
            report.setKey = c.key;
        }
    }
    for (PictureRow& row : report.pictures) {
        const PictureCheck& c = row.check;
        // Pictures without a vote are not blamed either. If none votes, setKey is never assigned,
        // but then nothing is compared with it.
        if (!votes(c) || NearColour(c.key, report.setKey)) continue;
        row.problems.push_back(Problem::KeyDiffers);
    }
    // KeyDiffers is found in a later pass than the others; sorting by the enum's values makes the
    // output independent of the order of discovery.
    for (PictureRow& row : report.pictures) std::sort(row.problems.begin(), row.problems.end());

    std::vector<std::string> natural = names;
    // Stable, so names that NaturalLess holds equal keep their list order and do not look like a
    // difference.
    std::stable_sort(natural.begin(), natural.end(),
                     [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });
    for (size_t i = 0; i < names.size(); ++i) {
        // Only the first difference is reported. If the list holds a1, a10, a2 and the natural
        // order is a1, a2, a10, they part at index 1: a10 is the early name and a2 the late one.
        if (names[i] == natural[i]) continue;
        report.problems.push_back(Problem::NameOrder);
        // names[i] plays where natural[i] should: natural[i] comes later in the list.
        report.earlyName = names[i];
        report.lateName = natural[i];
        break;
    }
    return report;
}

// A raw tab or line break in a name would split a column or a row of the table. Backslashes are
// doubled so that a name that really contains \t can be told from an escaped tab.
std::string EscapedName(const std::string& name) {
    std::string out;
    for (const char ch : name) {
        // Where char is signed, bytes from 0x80 up are negative and would pass for control
        // characters; unsigned, they are copied as they are.
        const auto c = static_cast<unsigned char>(ch);
        if (ch == '\t') {
            out += "\\t";
        } else if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\\') {
            out += "\\\\";
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        } else {
            out += ch;
        }
    }
    return out;
}

// Takes the whole report because the KeyDiffers sentence names the set's key beside the picture's
// own.
std::string ProblemWords(const FolderReport& report, const PictureRow& row, Problem p) {
    const PictureCheck& c = row.check;
    switch (p) {
        case Problem::Unreadable:
            if (c.format == ArtFormat::Png || c.format == ArtFormat::Webp ||
                c.format == ArtFormat::Tiff)
                return "unreadable: it is a " + std::string(ArtFormatName(c.format)) +
                       " picture under another name; --convert turns it into a BMP frame";
            return "unreadable: " + c.reason;
        case Problem::TooComplex:
            return "too complex: its outline needs " + std::to_string(c.rects) +
                   " rectangles, a frame holds at most " +
                   std::to_string(pakilo::RegionRecord::kMaxRects) +
                   "; smooth the edge and keep dithering and noise out of the key colour";
        case Problem::NotLoaded:
            return "not loaded: only the first " + std::to_string(kMaxFrames) +
                   " pictures of a set are shown";
        case Problem::EmptyOutline:
            return "invisible: every pixel has the key colour " + ColourText(c.key) +
                   " of its top-left pixel, so its outline is empty";
        case Problem::KeyDiffers:
            return "shows as a box: its top-left pixel is " + ColourText(c.key) +
                   ", not the key colour " + ColourText(report.setKey) +
                   " of the other pictures; give that corner the key colour";
        case Problem::KeyNotExact:
            return "fringe: " + std::to_string(c.nearKey) + " pixels lie near the key colour " +
                   ColourText(c.key) +
                   " but not at it and show around the figure; JPEG blurs the key colour, "
                   "save the frames as BMP or GIF";
        case Problem::FirstFrameOnly:
            return "animated GIF: only the first of its " + std::to_string(c.gifFrames) +
                   " frames is shown; --convert makes a picture of each frame";
        // These two are not findings about a picture's row: skipped files have their own list and
        // the name order belongs to the set.
        case Problem::NotAFrameFormat:
        case Problem::NameOrder:
            break;
    }
    return ProblemCode(p);
}

std::string SetProblemWords(const FolderReport& report, Problem p) {
    if (p == Problem::NameOrder) {
        return "name order: numbered names of different lengths play out of order (" +
               EscapedName(report.earlyName) + " plays before " + EscapedName(report.lateName) +
               "); pad the numbers with zeros (01, 02 ... 10) or let --convert name the frames";
    }
    return ProblemCode(p);
}

namespace {

std::string skippedWords(const SkippedFile& s) {
    // These formats could be loaded, so only the name's ending is wrong, as with BMP content in a
    // file called a.png. The advice names JPG as the ending, not JPEG.
    if (s.format == "BMP" || s.format == "GIF" || s.format == "JPEG") {
        return "skipped: a " + s.format + " picture under a name the mascot does not list; " +
               "give it the ending ." + (s.format == "JPEG" ? std::string("JPG") : s.format);
    }
    return "skipped: the mascot does not load " + s.format + " pictures; " +
           (s.format == "PNG" ? "--convert turns them into BMP frames"
                              : "save it as PNG and --convert it, or save it as BMP");
}

}  // namespace

// Writes tab-separated columns under one header: the pictures numbered from 1, then the skipped
// files with dashes in place of values, then lines starting with "set: " and a closing count such
// as "3 pictures, 2 usable; 1 file skipped".
std::string RowsText(const FolderReport& report) {
    std::string out = "frame\tfile\tsize\tkey\trectangles\tproblems\n";
    size_t usable = 0;
    for (size_t i = 0; i < report.pictures.size(); ++i) {
        const PictureRow& row = report.pictures[i];
        const PictureCheck& c = row.check;
        out += std::to_string(i + 1) + '\t' + EscapedName(row.file) + '\t';
        // A width of 0 means that the picture's size was never learnt, so its key and rectangle
        // count would say nothing.
        if (c.width == 0) {
            out += "-\t-\t-\t";
        } else {
            out += std::to_string(c.width) + 'x' + std::to_string(c.height) + '\t' +
                   ColourText(c.key) + '\t' + std::to_string(c.rects) + '\t';
        }
        if (row.usable()) {
            out += "ok";
            ++usable;
        }
        for (size_t k = 0; k < row.problems.size(); ++k) {
            if (k > 0) out += "; ";
            out += ProblemWords(report, row, row.problems[k]);
        }
        out += '\n';
    }
    for (const SkippedFile& s : report.skipped) {
        out += "-\t" + EscapedName(s.file) + "\t-\t-\t-\t" + skippedWords(s) + '\n';
    }
    for (const Problem p : report.problems) out += "set: " + SetProblemWords(report, p) + '\n';
    const size_t n = report.pictures.size();
    out += std::to_string(n) + (n == 1 ? " picture, " : " pictures, ") + std::to_string(usable) +
           " usable";
    if (n > kMaxFrames) {
        // This count includes the pictures past the limit, which have rows of their own marked as
        // not loaded.
        out += "; more than " + std::to_string(kMaxFrames) + ": only the first " +
               std::to_string(kMaxFrames) + " are loaded, " + std::to_string(n - kMaxFrames) +
               " left out";
    }
    if (!report.skipped.empty()) {
        out += "; " + std::to_string(report.skipped.size()) +
               (report.skipped.size() == 1 ? " file" : " files") + " skipped";
    }
    if (n == 0) out += "; the mascot shows nothing from this folder";
    out += '\n';
    return out;
}

namespace {

// A JSON string. Bytes that are not UTF-8 become U+FFFD so that the text stays valid.
std::string jsonString(const std::string& s) {
    std::string out = "\"";
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\u%04X", c);
            out += c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : hex;
            ++i;
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else {
            size_t len = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 0;
            if (len > 4 || i + len > s.size()) len = 0;
            for (size_t k = 1; k < len; ++k)
                if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) len = 0;
            // Only the lead byte is replaced, and reading goes on with the next one: C3 41 gives
            // U+FFFD and then the letter A, so a broken sequence does not swallow the text after
            // it.
            if (len == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(s, i, len);
                i += len;
            }
        }
    }
    return out + "\"";
}

std::string jsonCodes(const std::vector<Problem>& problems) {
    std::string out = "[";
    for (size_t i = 0; i < problems.size(); ++i) {
        if (i > 0) out += ", ";
        out += jsonString(ProblemCode(problems[i]));
    }
    return out + "]";
}

}  // namespace

// Names go through jsonString and not EscapedName, so a JSON parser gives back the name itself.
// Problems appear as codes without their sentences.
std::string JsonText(const FolderReport& report) {
    std::string out = "{\"folder\": " + jsonString(report.folder) + ",\n \"pictures\": [";
    for (size_t i = 0; i < report.pictures.size(); ++i) {
        const PictureRow& row = report.pictures[i];
        const PictureCheck& c = row.check;
        // Values that were not measured are written as null, so that a reader does not take them
        // for zeros.
        const bool known = c.width > 0;
        // The separator goes before each element, with a comma from the second on, so none is left
        // after the last one.
        out += i == 0 ? "\n  " : ",\n  ";
        out += "{\"file\": " + jsonString(row.file);
        out += ", \"width\": " + (known ? std::to_string(c.width) : "null");
        out += ", \"height\": " + (known ? std::to_string(c.height) : "null");
        out += ", \"key\": " + (known ? jsonString(ColourText(c.key)) : "null");
        out += ", \"rectangles\": " + (known ? std::to_string(c.rects) : "null");
        out += std::string(", \"usable\": ") + (row.usable() ? "true" : "false");
        out += ", \"problems\": " + jsonCodes(row.problems) + "}";
    }
    out += report.pictures.empty() ? "],\n \"skipped\": [" : "\n ],\n \"skipped\": [";
    for (size_t i = 0; i < report.skipped.size(); ++i) {
        out += i == 0 ? "\n  " : ",\n  ";
        // Each skipped file gets the same code; its format shows only in the table from RowsText.
        out += "{\"file\": " + jsonString(report.skipped[i].file) +
               ", \"problems\": " + jsonCodes({Problem::NotAFrameFormat}) + "}";
    }
    out += report.skipped.empty() ? "],\n" : "\n ],\n";
    out += " \"problems\": " + jsonCodes(report.problems) + "}\n";
    return out;
}

int ExitStatus(const FolderReport& report) {
    // A folder that could not be listed has no pictures either, so it also ends with status 1.
    // Skipped files and problems of the set as a whole do not change the status.
    if (report.pictures.empty()) return 1;
    for (const PictureRow& row : report.pictures)
        if (!row.usable()) return 1;
    return 0;
}

}  // namespace pakilo_check
