// The boundary between the program's path texts and the file system's paths.
//
// Inside the program every path is UTF-8 text with "\" as its separator, as the INI files
// store them, so that PICDIR and the distribution folder read the same on every platform.
// A path is turned into that form when it enters the program and back when it leaves.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tk {

// Program text -> native path. On Linux every "\" becomes "/", and runs of separators
// collapse into one so that joined texts such as "\home\a" + "\" + "\pic\" stay valid; a
// lone "\" is the root "/". On Windows the text is taken as it is (UTF-8 to wide).
std::filesystem::path ToNativePath(std::string_view programPath);

// Native path -> program text: UTF-8 with "\" separators. On Linux "/home/a/PAKILO"
// becomes "\home\a\PAKILO" and the root "/" becomes "\", like a drive root. On Windows the
// path is only converted to UTF-8 ("/" read as the "\" it means there).
std::string FromNativePath(const std::filesystem::path& native);

// A program path as the user writes it on this system, for messages: on Linux with "/"
// ("\tmp\a" reads "/tmp/a"), on Windows unchanged.
std::string DisplayPath(std::string_view programPath);

// Joins a folder and a name with exactly one "\" between them; an empty folder gives
// the name unchanged.
std::string JoinProgramPath(std::string_view folder, std::string_view name);

// A folder's path with a trailing "\", added when it lacks one, so that a file name can be
// put after it: a picture folder written as "\pic" in an INI file names the folder pic, not
// files beginning with "pic". An empty text stays empty.
std::string AsFolderPath(std::string_view folder);

// The text without its first `front` and its last `back` characters (whole UTF-8
// sequences, never half of one); "" when it has no more characters than that. A byte that
// starts no valid sequence counts as one character.
std::string DropChars(std::string_view utf8, size_t front, size_t back);

// How many bytes at the start of path spell prefix when letter case is not counted, as the
// file system compares names; std::string_view::npos when path does not begin with prefix.
// A letter and its case partner compare equal when each is the other's simple case mapping
// (A/a, É/é, Σ/σ, Ａ/ａ, Ⓐ/ⓐ, Ɑ/ɑ ...): the platform's own case conversion, which on Linux is
// the C.UTF-8 locale's. One-way mappings do not fold (ı, ſ, µ, ς and the title-case
// digraphs stay themselves, as they do for the platform's CharUpper and for CompareString
// without regard to case); nor do half-width and full-width forms, or hiragana and
// katakana, which CompareString also keeps apart. A partner may have another UTF-8 length
// (ɑ is two bytes, Ɑ three), hence the length.
size_t PrefixLengthIgnoringCase(std::string_view path, std::string_view prefix);
inline bool StartsWithIgnoringCase(std::string_view path, std::string_view prefix) {
    return PrefixLengthIgnoringCase(path, prefix) != std::string_view::npos;
}

}  // namespace tk
