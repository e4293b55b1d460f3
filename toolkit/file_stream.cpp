/*
 * Opens C streams on program paths and turns failures into the Japanese reasons used in the
 * toolkit's messages. Paths go through ToNativePath on the way to the system and through
 * DisplayPath on the way into a message. The open functions return null on failure, and callers
 * take the cause from errno before another call can change it. Failures of std::filesystem arrive
 * as error codes instead and are mapped onto the same texts, so one cause reads alike from both
 * sources.
 */
#include "toolkit/file_stream.h"

#include <fcntl.h>

#include <cerrno>
#include <system_error>

#include "toolkit/paths.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tk::detail {

// The user reads these reasons after a Japanese message, so they are Japanese too; the
// system's own texts would be English on Linux and in the ANSI code page on Windows.
std::string errnoText(int err) {
    // The texts have no closing "。"; callers add it when they build the sentence.
    switch (err) {
        case ENOENT:
            return "ファイルまたはフォルダーが見つかりません";
        case EACCES:
        case EPERM:
            return "アクセスが拒否されました";
        case EEXIST:
            return "同じ名前のものが既にあります";
        case ENOSPC:
            return "ディスクの空きが足りません";
        case EROFS:
            return "書き込みできないドライブです";
        case EISDIR:
            return "フォルダーです";
        case ENOTDIR:
            return "途中の名前がフォルダーではありません";
        case ENAMETOOLONG:
            return "名前が長すぎます";
        case EBUSY:
        case ETXTBSY:
            return "使用中です";
        case EMFILE:
        case ENFILE:
            return "開いているファイルが多すぎます";
        case EINVAL:
            return "名前に使えない文字があります";
        case EIO:
            return "読み書きの途中でエラーが起きました";
        case ENOMEM:
            return "メモリが足りません";
        case 0:
            return "原因不明のエラーです";
        default:
            return "エラー番号 " + std::to_string(err);
    }
}

std::string errorText(const std::error_code& ec) {
    // The library translates a system code to its errno equivalent where it knows one; only codes
    // without one go on to the code below.
    const std::error_condition generic = ec.default_error_condition();
    if (generic.category() == std::generic_category()) return errnoText(generic.value());
#ifdef _WIN32
    switch (ec.value()) {
        case 2:
        case 3:
            return errnoText(ENOENT);  // file, path not found
        case 5:
            return errnoText(EACCES);
        case 32:
        case 33:
            return errnoText(EBUSY);  // sharing, lock violation
        case 80:
        case 183:
            return errnoText(EEXIST);
        case 112:
            return errnoText(ENOSPC);
        case 123:
            return errnoText(EINVAL);  // bad name
        case 206:
            return errnoText(ENAMETOOLONG);
        default:
            break;
    }
    return "Windows のエラー " + std::to_string(ec.value());
#else
    return errnoText(ec.value());
#endif
}

std::string quotedName(std::string_view path) {
    return "「" + DisplayPath(path) + "」";
}

std::FILE* openStream(std::string_view path, const char* mode) {
#ifdef _WIN32
    const std::wstring native = ToNativePath(path).wstring();
    std::wstring wideMode;
    // Mode strings are plain ASCII, so widening them one char at a time is enough.
    for (const char* m = mode; *m != '\0'; ++m) {
        wideMode.push_back(static_cast<wchar_t>(*m));
    }
    return _wfopen(native.c_str(), wideMode.c_str());
#else
    return std::fopen(ToNativePath(path).c_str(), mode);
#endif
}

std::FILE* createNewStream(std::string_view path) {
#ifdef _WIN32
    const int fd = _wopen(ToNativePath(path).wstring().c_str(),
                          _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "wb");
    if (f == nullptr) {
        _close(fd);
    }
    return f;
#else
    // O_EXCL makes the existence check and the creation one step. WriteFileAtomic relies on the
    // resulting EEXIST to move on to another name.
    const int fd =
        ::open(ToNativePath(path).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "wb");
    if (f == nullptr) {
        // The stream owns the descriptor only once fdopen succeeds. Here it must be closed by
        // hand, with errno kept because close may overwrite it.
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
#endif
}

bool syncStream(std::FILE* f) {
    // The C buffer must be emptied first, since the sync below covers only what the system has
    // already received.
    if (std::fflush(f) != 0) {
        return false;
    }
#ifdef _WIN32
    return _commit(_fileno(f)) == 0;
#else
    return fsync(fileno(f)) == 0;
#endif
}

}  // namespace tk::detail
