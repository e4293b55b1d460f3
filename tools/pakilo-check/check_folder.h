// A whole picture folder as the mascot would load it: the same file patterns and name
// order, the same per-picture outline, the same limit of frames; and every problem a
// set maker has to fix, named.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "region/region_store.h"
#include "toolkit/types.h"
#include "tools/pakilo-check/check_picture.h"

namespace pakilo_check {

// The files a picture set is made of, and how many frames the store holds.
inline constexpr const char* kPicturePatterns = "*.BMP;*.GIF;*.JPG;*.JPEG";
inline constexpr size_t kMaxFrames = pakilo::kPictureSlots;

enum class Problem {
    Unreadable,
    TooComplex,
    NotLoaded,
    EmptyOutline,
    KeyDiffers,
    KeyNotExact,
    FirstFrameOnly,
    NotAFrameFormat,
    NameOrder,
};

// The code scripts read: "unreadable", "too-complex", ...
const char* ProblemCode(Problem p);

struct PictureRow {
    std::string file;
    PictureCheck check;
    std::vector<Problem> problems;
    [[nodiscard]] bool usable() const { return problems.empty(); }
};

struct SkippedFile {
    std::string file;
    std::string format;  // "PNG", "WebP", ... as far as it can be told
};

struct FolderReport {
    std::string folder;  // as the user gave it
    bool listed = false;
    std::string listError;
    std::vector<PictureRow> pictures;  // in frame order
    std::vector<SkippedFile> skipped;
    std::vector<Problem> problems;  // of the set as a whole
    tk::Pixel setKey = 0;           // the key colour most pictures have
    // For name-order: the first two names that play in an order a person would not expect.
    std::string earlyName;
    std::string lateName;
};

FolderReport CheckFolder(const std::filesystem::path& folder, const std::string& folderText,
                         tk::Pixel background);

// What a set maker must do about one problem of a picture, in plain words.
std::string ProblemWords(const FolderReport& report, const PictureRow& row, Problem p);
std::string SetProblemWords(const FolderReport& report, Problem p);

// A header, one tab-separated row per picture and skipped file, the set's problems and a
// summary line.
std::string RowsText(const FolderReport& report);
// The same as one JSON object.
std::string JsonText(const FolderReport& report);
// 0 when every picture will be shown as it is, 1 otherwise.
int ExitStatus(const FolderReport& report);

// A name with TAB, newline, other control characters and "\" escaped, so that it fits in
// one field of a row.
std::string EscapedName(const std::string& name);

}  // namespace pakilo_check
