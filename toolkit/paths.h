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

// Whether path begins with prefix when letter case is not counted, as the Windows file system
// compares names: ASCII letters, the letters of Latin-1 and Latin Extended-A, Greek and
// Cyrillic letters, and the full-width Latin letters Ａ-Ｚ / ａ-ｚ each fold to one case.
// Nothing else is folded: half-width and full-width forms, hiragana and katakana stay
// different, as they are to the file system. Every fold keeps a character's UTF-8 length,
// so the part of path after the prefix starts at prefix.size().
bool StartsWithIgnoringCase(std::string_view path, std::string_view prefix);

}  // namespace tk
