// Whole-file and folder operations of the toolkit, on std::filesystem with error codes.
#include "toolkit/files.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "toolkit/file_stream.h"
#include "toolkit/paths.h"

namespace tk {

namespace fs = std::filesystem;
using detail::errnoText;
using detail::quotedName;

namespace {

std::string reasonOf(const std::error_code& ec) {
    return detail::errorText(ec) + "。";
}

// The program path without trailing separators, except that a root stays a root.
std::string_view withoutTrailingSeparators(std::string_view path) {
    // A lone "\" stays because of the size test. "C:\\" with two separators loses one and then
    // stops at the root.
    while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) {
        if (path.size() == 3 && path[1] == ':') {
            break;  // "C:\" is a root, not "C:" (the current folder of drive C)
        }
        path.remove_suffix(1);
    }
    return path;
}

}  // namespace

// Through a temporary file beside the destination: a copy that fails half-way leaves the
// old destination whole, and a running or locked destination is replaced by a rename.
Status FileCopy(std::string_view src, std::string_view dst) {
    // The source is read in full and closed before anything is written, so src and dst may name
    // the same file; the price is memory for the whole content.
    std::vector<uint8_t> bytes;
    if (Status read = ReadWholeFile(src, bytes); !read.ok) {
        return Status::failure(quotedName(src) + "を" + quotedName(dst) + "にコピーできません。" +
                               read.reason);
    }
    if (Status written = WriteFileAtomic(dst, bytes); !written.ok) {
        return Status::failure(quotedName(src) + "を" + quotedName(dst) + "にコピーできません。" +
                               written.reason);
    }
    // A copy is what the source is, an executable included.
    std::error_code ec;
    // WriteFileAtomic has kept the old destination's permissions, so the source's are set
    // afterwards. A failure here is ignored, as the content is already in place.
    const fs::perms mode = fs::status(ToNativePath(src), ec).permissions();
    if (!ec) fs::permissions(ToNativePath(dst), mode, ec);
    return Status::success();
}

std::string DirTest(std::string_view path, Status* why) {
    if (why != nullptr) {
        *why = Status::success();
    }
    const std::string_view trimmed = withoutTrailingSeparators(path);
    if (trimmed.empty()) {
        return "";
    }
    std::error_code ec;
    // The link itself is examined, not its target, so a link that points nowhere still counts as
    // existing.
    const fs::file_status st = fs::symlink_status(ToNativePath(trimmed), ec);
    if (ec || !fs::exists(st)) {
        // A missing name, or a path that runs through a plain file, is an ordinary "no" and leaves
        // *why at success. Other errors, such as denied access, are reported.
        if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory &&
            why != nullptr) {
            *why = Status::failure(quotedName(path) + "を調べられません。" + reasonOf(ec));
        }
        return "";
    }
    const size_t cut = trimmed.find_last_of("\\/");
    if (cut == std::string_view::npos) {
        return std::string(trimmed);
    }
    // After trimming, only a root can still end in a separator: "C:\" has cut 2 and size 3.
    if (cut + 1 == trimmed.size()) {
        return "\\";  // a root has no name of its own, but it exists
    }
    return std::string(trimmed.substr(cut + 1));
}

namespace {
Status makeFolder(std::string_view path, bool withParents) {
    std::error_code ec;
    const fs::path native = ToNativePath(withoutTrailingSeparators(path));
    if (withParents) {
        fs::create_directories(native, ec);
    } else {
        fs::create_directory(native, ec);
    }
    if (ec) {
        return Status::failure("フォルダー" + quotedName(path) + "を作れません。" + reasonOf(ec));
    }
    // What stands at the path decides the result: a folder that was already there passes, as does
    // a link to one, while a plain file of that name fails.
    if (!fs::is_directory(native, ec)) {
        return Status::failure("フォルダー" + quotedName(path) +
                               "を作れません。同じ名前のファイルがあります。");
    }
    return Status::success();
}
}  // namespace

Status MakeDir(std::string_view path) {
    return makeFolder(path, false);
}

Status MakeDirs(std::string_view path) {
    return makeFolder(path, true);
}

bool IsDirectory(std::string_view path) {
    std::error_code ec;
    return fs::is_directory(ToNativePath(path), ec);
}

Status ReadWholeFile(std::string_view path, std::vector<uint8_t>& out) {
    std::FILE* f = detail::openStream(path, "rb");
    if (f == nullptr) {
        // errno is saved first, because building the message may change it.
        const int err = errno;
        return Status::failure(quotedName(path) + "を読み込み用に開けません。" + errnoText(err) +
                               "。");
    }
    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    // fread returns 0 both at the end of the file and on an error, and ferror tells them apart. It
    // must be asked before fclose ends the stream.
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);  // read-only: closing cannot lose data
    if (failed) {
        return Status::failure(quotedName(path) + "を読み込めません。" + errnoText(err) + "。");
    }
    // out is replaced only on success. An empty file succeeds with an empty vector.
    out = std::move(bytes);
    return Status::success();
}

Status WriteFileAtomic(std::string_view path, std::span<const uint8_t> bytes) {
    const std::string target(path);
    std::string temp;
    std::FILE* f = nullptr;
    // Tries "a.bmp.~tmp0" up to "a.bmp.~tmp99", going on only while the name is taken. Staying in
    // the target's folder keeps the final rename within one file system.
    for (int attempt = 0; attempt < 100 && f == nullptr; ++attempt) {
        temp = target + ".~tmp" + std::to_string(attempt);
        f = detail::createNewStream(temp);
        if (f == nullptr && errno != EEXIST) {
            break;
        }
    }
    if (f == nullptr) {
        const int err = errno;
        return Status::failure(quotedName(path) +
                               "に書き込めません。同じフォルダーに一時ファイルを作れません。" +
                               errnoText(err) + "。");
    }
    const bool written =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // err keeps the first failure, since later steps may set errno to something less telling.
    int err = written ? 0 : errno;
    const bool synced = written && detail::syncStream(f);
    if (written && !synced) {
        err = errno;
    }
    // The stream is closed on success and failure alike, before the temporary file is removed or
    // renamed; Windows would normally refuse either on an open file.
    const bool closed = std::fclose(f) == 0;
    if (!closed && err == 0) {
        err = errno;
    }
    std::error_code ec;
    if (!written || !synced || !closed) {
        fs::remove(ToNativePath(temp), ec);
        return Status::failure(quotedName(path) + "に書き込めません。" + errnoText(err) +
                               "。ファイルは元のままです。");
    }
    const fs::path nativeTarget = ToNativePath(target);
    const fs::path nativeTemp = ToNativePath(temp);
    // The old permissions must be read before the rename, after which the old file is gone from
    // this name.
    const fs::file_status old = fs::status(nativeTarget, ec);
    if (!ec && fs::exists(old)) {
        fs::permissions(nativeTemp, old.permissions(), fs::perm_options::replace, ec);
        // A copy that lacks the old permissions is still a correct copy; go on.
    }
    // rename sets ec anew, so an error left by the permissions step does not count as a failure.
    fs::rename(nativeTemp, nativeTarget, ec);
    if (ec) {
        // The cleanup has its own error code so that ec still holds the rename's reason for the
        // message.
        std::error_code ignored;
        fs::remove(nativeTemp, ignored);
        return Status::failure(quotedName(path) + "を置き換えられません。" + reasonOf(ec) +
                               "ファイルは元のままです。");
    }
    return Status::success();
}

}  // namespace tk
