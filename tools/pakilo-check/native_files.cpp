/*
 * Lists, reads and writes files by native path, turning failures into tk::Status texts; the
 * filesystem queries use their error_code forms instead of throwing. Both readers pass through
 * checkPlain before they open anything, and both leave their output empty when they fail. Listing
 * gives names in sorted order and the pattern filter keeps that order, so a caller can list once
 * and filter several times. Writing goes to a temporary file that replaces the target only when it
 * is complete.
 */
#include "tools/pakilo-check/native_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "toolkit/file_guard.h"
#include "toolkit/files.h"

namespace pakilo_check {

namespace fs = std::filesystem;

fs::path UserPath(const std::string& argument) {
    return fs::path(argument);
}

std::string NameText(const fs::path& name) {
    return name.string();
}

tk::Status ListPlainFiles(const fs::path& folder, std::vector<std::string>& names) {
    names.clear();
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    const fs::directory_iterator end;
    // An error on opening or on advancing sets ec and ends the loop. The names found so far are
    // then dropped, so a caller does not take half a folder for the whole.
    while (!ec && it != end) {
        // A separate error code per entry: a dangling link, for example, is left out without
        // ending the listing. Links to regular files are listed, since the test follows them.
        std::error_code entryError;
        // The mascot lists no name that holds a separator of either system, or "." and "..".
        const std::string name = NameText(it->path().filename());
        if (tk::IsPlainName(name) && it->is_regular_file(entryError)) names.push_back(name);
        it.increment(ec);
    }
    if (ec) {
        names.clear();
        return tk::Status::failure("cannot list the folder " + folder.string() + ": " +
                                   ec.message());
    }
    // Directory iteration has no specified order, so the frame order rests on this sort.
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return tk::ListOrderLess(a, b); });
    return tk::Status::success();
}

std::vector<std::string> MatchingNames(const std::vector<std::string>& names,
                                       const std::string& patterns) {
    std::vector<std::string> globs;
    size_t start = 0;
    // Empty pieces are dropped, so "*.BMP;;*.GIF" gives two globs and an empty text gives none,
    // which matches no name. For "*.BMP;*.GIF" the pieces are 0 to 5 and 6 to 11; start then
    // becomes 12, past the length 11, and the loop ends.
    while (start <= patterns.size()) {
        size_t stop = patterns.find(';', start);
        if (stop == std::string::npos) stop = patterns.size();
        if (stop > start) globs.push_back(patterns.substr(start, stop - start));
        start = stop + 1;
    }
    std::vector<std::string> out;
    for (const std::string& n : names) {
        if (std::any_of(globs.begin(), globs.end(),
                        [&n](const std::string& g) { return tk::MatchesPattern(n, g); })) {
            out.push_back(n);
        }
    }
    return out;
}

namespace {
// A FIFO or a device would block the tool or never end, and a file larger than any picture
// the mascot accepts would only cost time and memory: both are refused before opening.
tk::Status checkPlain(const fs::path& file, uint64_t limit) {
    std::error_code ec;
    // status follows links, so a link is judged by its target. A size equal to the limit passes.
    const fs::file_status st = fs::status(file, ec);
    if (ec || !fs::exists(st)) return tk::Status::failure("cannot open " + file.string());
    if (!fs::is_regular_file(st)) {
        return tk::Status::failure(file.string() + " is not a plain file and is not read");
    }
    const uintmax_t size = fs::file_size(file, ec);
    if (ec) return tk::Status::failure("cannot read " + file.string());
    if (size > limit) {
        return tk::Status::failure(file.string() +
                                   " is larger than any picture the mascot reads (" +
                                   std::to_string(size) + " bytes, at most " +
                                   std::to_string(limit) + ") and is not read");
    }
    return tk::Status::success();
}
}  // namespace

tk::Status ReadBytes(const fs::path& file, std::vector<uint8_t>& out) {
    out.clear();
    if (tk::Status s = checkPlain(file, tk::PictureFileLimit(NameText(file.filename()))); !s) {
        return s;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) return tk::Status::failure("cannot open " + file.string());
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        out.clear();
        return tk::Status::failure("cannot read " + file.string());
    }
    return tk::Status::success();
}

tk::Status ReadHead(const fs::path& file, size_t count, std::vector<uint8_t>& out) {
    out.assign(count, 0);
    // Only count bytes are read, so the size limit is switched off; the test for a plain file
    // still applies.
    if (tk::Status s = checkPlain(file, UINTMAX_MAX); !s) {
        out.clear();
        return s;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        out.clear();
        return tk::Status::failure("cannot open " + file.string());
    }
    // A file shorter than count ends the read early, which is not an error here: with count 16 and
    // a 10-byte file, out ends up with 10 bytes. Callers have to look at the size they get.
    in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(count));
    out.resize(static_cast<size_t>(in.gcount()));
    return tk::Status::success();
}

tk::Status WriteThroughTemporary(const fs::path& file, std::span<const uint8_t> bytes) {
    fs::path temporary = file;
    // The temporary file lies in the target's own folder because rename does not work across file
    // systems. The process id keeps two running instances apart.
    temporary += ".pakilo-check-" + std::to_string(::getpid()) + ".tmp";
    auto failed = [&](const std::string& what) {
        // The errno text is copied first, since removing the temporary file can change errno.
        const std::string why = std::strerror(errno);
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return tk::Status::failure("cannot " + what + " " + file.string() + ": " + why);
    };
    std::FILE* f = std::fopen(temporary.c_str(), "wb");
    if (f == nullptr) return failed("create a temporary file for");
    // fsync comes before the rename, so that the new name does not point to data that has not
    // reached the disk.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() &&
                         std::fflush(f) == 0 && ::fsync(::fileno(f)) == 0;
    // fclose stands first in the condition so that the file is closed even when writing failed.
    if (std::fclose(f) != 0 || !written) return failed("write");
    // On POSIX the rename replaces an existing file in one step; if it fails, the old file stays
    // as it was.
    if (std::rename(temporary.c_str(), file.c_str()) != 0) return failed("rename into");
    return tk::Status::success();
}

}  // namespace pakilo_check
