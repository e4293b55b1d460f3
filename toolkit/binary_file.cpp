// tk::BinaryFile on the C library's streams, which every platform has; positions are
// 64-bit so that a large file is not misread.
#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

#include "toolkit/file_stream.h"
#include "toolkit/files.h"
#include "toolkit/paths.h"

namespace tk {

namespace {

using detail::errnoText;
using detail::openStream;
using detail::quotedName;

// Returns 0 on success and leaves the reason for a failure in errno. The cast to a signed type
// would turn a position above INT64_MAX negative, so seek() tests the range before it calls this.
int seekStream(std::FILE* f, uint64_t position, int whence) {
#ifdef _WIN32
    return _fseeki64(f, static_cast<long long>(position), whence);
#else
    return fseeko(f, static_cast<off_t>(position), whence);
#endif
}

// A negative result means failure, so the value stays signed until length() has tested it.
long long tellStream(std::FILE* f) {
#ifdef _WIN32
    return _ftelli64(f);
#else
    return static_cast<long long>(ftello(f));
#endif
}

}  // namespace

BinaryFile::~BinaryFile() {
    if (file_ != nullptr) {
        std::fclose(file_);  // nothing left to report to: callers who care call close()
    }
}

// Taking the stream leaves null in other, so its destructor does not close the handle that now
// belongs to this object.
BinaryFile::BinaryFile(BinaryFile&& other) noexcept
    : file_(std::exchange(other.file_, nullptr)),
      path_(std::move(other.path_)),
      mode_(other.mode_) {}

BinaryFile& BinaryFile::operator=(BinaryFile&& other) noexcept {
    // Without this test a self-move would close the stream and then keep the dead pointer.
    if (this != &other) {
        if (file_ != nullptr) {
            // The result of this fclose is dropped, so a caller who must know that the last writes
            // arrived calls close() before assigning.
            std::fclose(file_);
        }
        file_ = std::exchange(other.file_, nullptr);
        path_ = std::move(other.path_);
        mode_ = other.mode_;
    }
    return *this;
}

Status BinaryFile::open(std::string_view path, Mode mode) {
    // Tested before path_ is replaced, so a refused open leaves the object still naming the file
    // it holds.
    if (file_ != nullptr) {
        return Status::failure(quotedName(path) + "を開けません。" + quotedName(path_) +
                               "がまだ開いています。");
    }
    path_ = std::string(path);
    mode_ = mode;
    std::error_code ec;
    // With an error_code, a missing path yields false instead of an exception, and the open below
    // then reports the reason.
    if (std::filesystem::is_directory(ToNativePath(path), ec)) {
        // The C library opens a folder on some systems and only fails at the first read.
        return Status::failure(quotedName(path_) + "を開けません。フォルダーです。");
    }
    errno = 0;
    if (mode == Mode::Read) {
        file_ = openStream(path, "rb");
    } else {
        // "r+b" keeps the content but needs the file; only a missing file is created, so
        // an existing one is never truncated.
        file_ = openStream(path, "r+b");
        // Any other error, such as denied access, skips the creation and is reported below.
        if (file_ == nullptr && errno == ENOENT) {
            file_ = openStream(path, "w+b");
        }
    }
    if (file_ == nullptr) {
        // errno is copied first because building the message allocates memory and may overwrite
        // it.
        const int err = errno;
        return Status::failure(
            quotedName(path_) +
            (mode == Mode::Read ? "を読み込み用に開けません。" : "を書き込み用に開けません。") +
            errnoText(err) + "。");
    }
    return Status::success();
}

// Both readBytes and writeBytes come through here before each transfer. That also meets the C
// library's rule that a stream open for update needs a positioning call between a read and a
// write. A position past the end is accepted; readBytes does its own check against the length.
Status BinaryFile::seek(uint64_t position, const char* what) {
    if (file_ == nullptr) {
        return Status::failure(quotedName(path_) + what + "ファイルが開いていません。");
    }
    if (position > static_cast<uint64_t>(INT64_MAX) || seekStream(file_, position, SEEK_SET) != 0) {
        const int err = errno;
        return Status::failure(quotedName(path_) + "の位置 " + std::to_string(position) + " " +
                               what + errnoText(err) + "。");
    }
    return Status::success();
}

Status BinaryFile::length(uint64_t& out) {
    if (file_ == nullptr) {
        return Status::failure(quotedName(path_) +
                               "の大きさがわかりません。ファイルが開いていません。");
    }
    // This leaves the stream at the end of the file, so a transfer has to seek again afterwards.
    if (seekStream(file_, 0, SEEK_END) != 0) {
        const int err = errno;
        return Status::failure(quotedName(path_) + "の大きさがわかりません。" + errnoText(err) +
                               "。");
    }
    const long long end = tellStream(file_);
    if (end < 0) {
        const int err = errno;
        return Status::failure(quotedName(path_) + "の大きさがわかりません。" + errnoText(err) +
                               "。");
    }
    out = static_cast<uint64_t>(end);
    return Status::success();
}

Status BinaryFile::readBytes(uint64_t position, std::span<uint8_t> out) {
    uint64_t size = 0;
    if (Status s = length(size); !s) {
        return s;
    }
    // Written as a subtraction because position + out.size() could wrap round. With 10 bytes in
    // the file, 4 bytes from position 8 fail, as 4 > 2; an empty read at position 10 passes.
    if (position > size || out.size() > size - position) {
        return Status::failure(quotedName(path_) + "の位置 " + std::to_string(position) + " から " +
                               std::to_string(out.size()) + " バイトを読み込めません。ファイルは " +
                               std::to_string(size) + " バイトしかありません。");
    }
    if (Status s = seek(position, "を読み込めません。"); !s) {
        return s;
    }
    // An empty span may have a null data pointer, so fread is not called for it.
    if (!out.empty() && std::fread(out.data(), 1, out.size(), file_) != out.size()) {
        const int err = errno;
        return Status::failure(quotedName(path_) + "の位置 " + std::to_string(position) +
                               " を読み込めません。" + errnoText(err) + "。");
    }
    return Status::success();
}

Status BinaryFile::readU8(uint64_t position, uint8_t& out) {
    return readBytes(position, std::span<uint8_t>(&out, 1));
}

Status BinaryFile::readU16(uint64_t position, uint16_t& out) {
    uint8_t b[2];
    if (Status s = readBytes(position, b); !s) {
        return s;
    }
    // Low byte first, whatever the machine's own order: bytes 34 12 give 0x1234.
    out = static_cast<uint16_t>(b[0] | (b[1] << 8));
    return Status::success();
}

Status BinaryFile::readU32(uint64_t position, uint32_t& out) {
    uint8_t b[4];
    if (Status s = readBytes(position, b); !s) {
        return s;
    }
    // Each byte is widened to unsigned before the shift; as a plain int, a top byte of 0x80 or
    // more would not fit after moving 24 bits.
    out = uint32_t{b[0]} | (uint32_t{b[1]} << 8) | (uint32_t{b[2]} << 16) | (uint32_t{b[3]} << 24);
    return Status::success();
}

Status BinaryFile::writeBytes(uint64_t position, std::span<const uint8_t> bytes) {
    // A closed file passes this test on purpose of the null check and is reported by seek()
    // instead.
    if (file_ != nullptr && mode_ == Mode::Read) {
        return Status::failure(quotedName(path_) + "に書き込めません。読み込み用に開いています。");
    }
    if (Status s = seek(position, "に書き込めません。"); !s) {
        return s;
    }
    // Success may only mean that the bytes reached the stream's buffer; a full disk can first show
    // up in close().
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        const int err = errno;
        return Status::failure(quotedName(path_) + "の位置 " + std::to_string(position) + " に " +
                               std::to_string(bytes.size()) + " バイトを書き込めません。" +
                               errnoText(err) + "。");
    }
    return Status::success();
}

Status BinaryFile::writeU8(uint64_t position, uint8_t value) {
    return writeBytes(position, std::span<const uint8_t>(&value, 1));
}

Status BinaryFile::writeU16(uint64_t position, uint16_t value) {
    // The casts keep the low 8 bits, so 0x1234 is stored as 34 12, the order readU16 expects.
    const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
    return writeBytes(position, b);
}

Status BinaryFile::writeU32(uint64_t position, uint32_t value) {
    const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                          static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return writeBytes(position, b);
}

Status BinaryFile::close() {
    // Closing twice, or without an open file, counts as success.
    if (file_ == nullptr) {
        return Status::success();
    }
    // The stream is gone even when fclose fails, so the pointer is cleared first; otherwise the
    // destructor would close it again.
    std::FILE* f = std::exchange(file_, nullptr);
    errno = 0;
    if (std::fclose(f) != 0) {
        const int err = errno;
        return Status::failure(quotedName(path_) + "への書き込みを終えられません。" +
                               errnoText(err) + "。");
    }
    return Status::success();
}

}  // namespace tk
