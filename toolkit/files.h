// File operations of the toolkit. Every path is a program path (UTF-8 with "\" separators,
// see paths.h). Nothing here throws: each failure comes back as a tk::Status whose reason
// is a plain sentence naming the file and what went wrong.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/types.h"

namespace tk {

// A file opened for positioned reads and writes of little-endian values.
//
// Positions are 0-based byte offsets from the start of the file (the first byte is at 0).
// A read that would go past the end of the file fails and leaves the output untouched. A
// write past the end extends the file; any gap before it reads as zero bytes.
class BinaryFile {
  public:
    enum class Mode {
        Read,   // the file must exist; only reads are allowed
        Write,  // reads and writes; the content is kept, and a missing file is created
    };

    BinaryFile() = default;
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;
    BinaryFile(BinaryFile&& other) noexcept;
    BinaryFile& operator=(BinaryFile&& other) noexcept;

    Status open(std::string_view path, Mode mode);
    [[nodiscard]] bool isOpen() const { return file_ != nullptr; }
    [[nodiscard]] const std::string& path() const { return path_; }

    Status length(uint64_t& out);

    Status readU8(uint64_t position, uint8_t& out);
    Status readU16(uint64_t position, uint16_t& out);
    Status readU32(uint64_t position, uint32_t& out);
    Status readBytes(uint64_t position, std::span<uint8_t> out);

    Status writeU8(uint64_t position, uint8_t value);
    Status writeU16(uint64_t position, uint16_t value);
    Status writeU32(uint64_t position, uint32_t value);
    Status writeBytes(uint64_t position, std::span<const uint8_t> bytes);

    // Flushes and closes; a write error that only shows on flushing is reported here.
    // Closing a file that is not open succeeds.
    Status close();

  private:
    Status seek(uint64_t position, const char* what);

    std::FILE* file_ = nullptr;
    std::string path_;
    Mode mode_ = Mode::Read;
};

// Copies src to dst, replacing dst when it exists.
Status FileCopy(std::string_view src, std::string_view dst);

// The last component of path when something (a folder or a plain file) has that name, ""
// when nothing does. Trailing separators are ignored; a root gives "\". A failure other
// than "not found" also gives "" and is described in *why when why is given.
std::string DirTest(std::string_view path, Status* why = nullptr);

// Creates one folder; its parent must exist. A folder already there counts as success.
Status MakeDir(std::string_view path);
// Creates the folder and every missing folder above it.
Status MakeDirs(std::string_view path);
bool IsDirectory(std::string_view path);

Status ReadWholeFile(std::string_view path, std::vector<uint8_t>& out);

// Writes bytes to a temporary file beside path, flushes it to disk and renames it over
// path, so that path holds either its old content or all of the new one, never a part.
// An existing file's permissions are kept.
Status WriteFileAtomic(std::string_view path, std::span<const uint8_t> bytes);

// Whether name matches one glob pattern: "*" any run of characters, "?" one character
// (one UTF-8 sequence); ASCII letters match regardless of case, everything else exactly.
bool MatchesPattern(std::string_view name, std::string_view pattern);

// The order of every file and folder list: names compared with ASCII letters folded to
// upper case and otherwise byte by byte (which for UTF-8 is code point order); names that
// compare equal that way are ordered by their exact bytes.
bool ListOrderLess(std::string_view a, std::string_view b);

// Names (not paths) of the plain files in folder that match any of the ";"-separated glob
// patterns (e.g. "*.BMP;*.GIF;*.JPG;*.JPEG"), in ListOrderLess order. Spaces around a
// pattern are ignored; an empty pattern text matches nothing. A folder that is missing or
// unreadable gives an empty list, and the reason in *status when given.
std::vector<std::string> ListFiles(std::string_view folder, std::string_view patterns,
                                   Status* status = nullptr);

// Names of the direct subfolders of folder, in ListOrderLess order; failures as ListFiles.
std::vector<std::string> ListDirs(std::string_view folder, Status* status = nullptr);

}  // namespace tk
