/*
 * Judges names, paths and files before the program joins, reads or writes them, asking the file
 * system through native paths and answering with a bool or a Status whose reason quotes the name.
 * ReadPlainFile runs CheckPlainFile on the name first, then repeats its tests on the descriptor it
 * opened, and that second answer decides. WriteTarget relies on IsLink to tell whether there is a
 * link to follow. No state is kept between calls, so an answer holds only for the moment it was
 * taken.
 */
#include "toolkit/file_guard.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "toolkit/file_stream.h"
#include "toolkit/paths.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace tk {

namespace fs = std::filesystem;
using detail::quotedName;

namespace {

constexpr uint64_t kMiB = uint64_t{1024} * 1024;
constexpr uint64_t kSide = 4096;

// Only a to z change, whatever the locale, so the bytes of a multi-byte UTF-8 character pass
// through untouched.
char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The length test comes first because the index into s would wrap below zero for a tail longer
// than s.
bool endsWithIgnoringCase(std::string_view s, std::string_view tail) {
    if (tail.size() > s.size()) return false;
    for (size_t i = 0; i < tail.size(); ++i) {
        if (upperAscii(s[s.size() - tail.size() + i]) != upperAscii(tail[i])) return false;
    }
    return true;
}

// Links resolved as far as the path exists, the rest taken as written.
fs::path resolved(std::string_view path) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(ToNativePath(path), ec);
    // When links cannot be resolved, "." and ".." are still folded by text alone. If this fails
    // too the path is empty, which ResolvesInside answers with false.
    if (ec) p = fs::absolute(ToNativePath(path), ec).lexically_normal();
    return p;
}

// Rounds to the nearest unit by adding half of it first: 1536 bytes give (1536 + 512) / 1024 = 2
// KB.
std::string sizeText(uint64_t bytes) {
    if (bytes >= kMiB) return std::to_string((bytes + kMiB / 2) / kMiB) + " MB";
    if (bytes >= 1024) return std::to_string((bytes + 512) / 1024) + " KB";
    return std::to_string(bytes) + " バイト";
}

Status notPlain(std::string_view path) {
    return Status::failure(quotedName(path) + "は普通のファイルではないため読み込みません。");
}

Status tooLarge(std::string_view path, uint64_t size, uint64_t limit) {
    return Status::failure(quotedName(path) + "は大きすぎるため読み込みません（" + sizeText(size) +
                           "、上限 " + sizeText(limit) + "）。");
}

}  // namespace

bool IsPlainName(std::string_view name) {
    // Only the whole name is compared with the dots, so "..a.bmp" passes.
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of("\\/") == std::string_view::npos;
}

// Compares element by element rather than as text, so "/pics2/a.bmp" is not inside "/pics"
// although the strings share a prefix.
bool ResolvesInside(std::string_view folder, std::string_view path, bool sameCounts) {
    const fs::path base = resolved(folder);
    const fs::path full = resolved(path);
    if (base.empty() || full.empty()) return false;
    auto b = base.begin();
    auto f = full.begin();
    for (; b != base.end(); ++b) {
        if (b->empty()) continue;  // the empty last element of a path ending in a separator
        while (f != full.end() && f->empty()) ++f;
        // Running out of elements here means path is the folder's parent or higher.
        if (f == full.end() || *f != *b) return false;
        ++f;
    }
    while (f != full.end() && f->empty()) ++f;
    // The whole folder has matched: an element left over lies inside it, none left means path is
    // the folder itself.
    return f != full.end() || sameCounts;
}

bool IsLink(std::string_view path) {
    // A trailing separator would make the system follow the link and report the folder behind it.
    // One character always stays, so "/" remains the root.
    std::string_view p = path;
    while (p.size() > 1 && (p.back() == '\\' || p.back() == '/')) p.remove_suffix(1);
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(ToNativePath(p), ec);
    if (ec) return false;
    return fs::is_symlink(st);
}

uint64_t PictureFileLimit(std::string_view name) {
    const uint64_t pixels = kSide * kSide;
    const uint64_t bmp = pixels * 4 + 4096;  // file and info headers, masks, 256 colours
    // One 12-bit code per pixel, a length byte per 255 bytes of data, and room for the
    // colour tables and extension blocks around it.
    const uint64_t gif = pixels * 3 / 2 + pixels * 3 / 2 / 255 + kMiB;
    const uint64_t jpeg = pixels * 4 + kMiB;
    if (endsWithIgnoringCase(name, ".BMP")) return bmp;
    if (endsWithIgnoringCase(name, ".GIF")) return gif;
    if (endsWithIgnoringCase(name, ".JPG") || endsWithIgnoringCase(name, ".JPEG")) return jpeg;
    // The JPEG bound wins: 64 MiB + 1 MiB against 64 MiB + 4 KiB for a BMP.
    return std::max(bmp, jpeg);
}

Status CheckPlainFile(std::string_view path, uint64_t limit) {
    std::error_code ec;
    const fs::path native = ToNativePath(path);
    const fs::file_status st = fs::status(native, ec);
    // A missing file is told apart before the type test, which would otherwise call it not plain.
    if (ec || !fs::exists(st)) {
        return Status::failure(quotedName(path) + "が見つかりません。");
    }
    if (!fs::is_regular_file(st)) return notPlain(path);
    const uintmax_t size = fs::file_size(native, ec);
    if (ec) return Status::failure(quotedName(path) + "の大きさを調べられません。");
    if (size > limit) return tooLarge(path, size, limit);
    return Status::success();
}

Status ReadPlainFile(std::string_view path, uint64_t limit, std::vector<uint8_t>& out) {
    if (Status s = CheckPlainFile(path, limit); !s.ok) return s;
#ifdef _WIN32
    const int fd = _wopen(ToNativePath(path).wstring().c_str(), _O_RDONLY | _O_BINARY);
#else
    const int fd = ::open(ToNativePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
#endif
    if (fd < 0) {
        // Kept at once, since building the message may overwrite errno.
        const int err = errno;
        return Status::failure(quotedName(path) + "を開けません。" + detail::errnoText(err) + "。");
    }
    // The descriptor is a bare int, so every return after the open has to call this first.
    auto closeFd = [fd] {
#ifdef _WIN32
        _close(fd);
#else
        ::close(fd);
#endif
    };
#ifdef _WIN32
    struct _stat64 st {};
    const bool plain = _fstat64(fd, &st) == 0 && (st.st_mode & _S_IFMT) == _S_IFREG;
#else
    struct stat st {};
    const bool plain = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
#endif
    // What was opened is what counts: the name may have been given to something else since.
    if (!plain) {
        closeFd();
        return notPlain(path);
    }
    // Tested before the buffer is allocated, so the reported size cannot ask for more memory than
    // the limit.
    if (static_cast<uint64_t>(st.st_size) > limit) {
        closeFd();
        return tooLarge(path, static_cast<uint64_t>(st.st_size), limit);
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
    size_t got = 0;
    for (;;) {
        // A full buffer does not prove the end of the file; only a read of 0 does. With a limit of
        // 100, a 10-byte file gets a 101-byte buffer and the next read returns 0. An empty file
        // also starts here.
        if (got == bytes.size()) {
            if (bytes.size() > limit) break;
            // The file may have grown since its size was taken; read on up to the limit.
            bytes.resize(static_cast<size_t>(std::min<uint64_t>(limit + 1, bytes.size() + 65536)));
            if (got == bytes.size()) break;
        }
#ifdef _WIN32
        const int n = _read(fd, bytes.data() + got, static_cast<unsigned>(bytes.size() - got));
#else
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
#endif
        if (n < 0) {
            // An interrupted read took nothing, so it is repeated at the same offset.
            if (errno == EINTR) continue;
            const int err = errno;
            closeFd();
            return Status::failure(quotedName(path) + "を読み込めません。" +
                                   detail::errnoText(err) + "。");
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    closeFd();
    // The one byte of room beyond the limit shows that the file outgrew it: got is then limit + 1.
    if (got > limit) return tooLarge(path, got, limit);
    // Drops the unused tail, also when the file shrank while being read.
    bytes.resize(got);
    // Assigned only on success; after a failure the caller's vector is unchanged.
    out = std::move(bytes);
    return Status::success();
}

Status WriteTarget(std::string_view path, std::string& out) {
    // Set before any test, so out holds the path as given even when the link is refused.
    out = std::string(path);
    if (!IsLink(path)) return Status::success();
    std::error_code ec;
    // Unlike the weak form in resolved, this needs the target to exist, which is how a dangling
    // link is noticed.
    const fs::path target = fs::canonical(ToNativePath(path), ec);
    if (ec) {
        return Status::failure(quotedName(path) +
                               "はリンクですが、リンク先のファイルがありません。");
    }
    out = FromNativePath(target);
    return Status::success();
}

}  // namespace tk
