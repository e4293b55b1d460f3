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

std::string errnoText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

std::string quotedName(std::string_view path) {
    std::string text = "\"";
    text.append(path);
    text.push_back('"');
    return text;
}

std::FILE* openStream(std::string_view path, const char* mode) {
#ifdef _WIN32
    const std::wstring native = ToNativePath(path).wstring();
    std::wstring wideMode;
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
    const int fd =
        ::open(ToNativePath(path).c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* f = fdopen(fd, "wb");
    if (f == nullptr) {
        const int err = errno;
        ::close(fd);
        errno = err;
    }
    return f;
#endif
}

bool syncStream(std::FILE* f) {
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
