// Loading pictures from files into shared Picture values.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <span>
#include <vector>

#include "toolkit/file_stream.h"
#include "toolkit/picture.h"
#include "toolkit/picture_decoders.h"
#include "toolkit/toolkit.h"

namespace tk {

namespace {
uint64_t nextSerial() {
    static uint64_t serials = 0;
    return ++serials;
}

// Reads the whole file with one read into `bytes`, whose capacity is kept from one picture
// of a set to the next: the pages of the buffer are faulted in once, not once per picture.
Status ReadPictureFile(const std::string& path, decode::ScratchBytes& bytes) {
    std::FILE* f = detail::openStream(path, "rb");
    if (f == nullptr) {
        const int err = errno;
        return Status::failure("Cannot open " + detail::quotedName(path) +
                               " for reading: " + detail::errnoText(err) + ".");
    }
    bytes.clear();
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::rewind(f);
    if (size > 0) {
        // The buffer grows at least twofold, so a set of ever larger pictures takes a new one
        // (and faults in its pages) only a few times. No room ahead of need: a large page is
        // taken whole at its first touch, and a set of small files would hold 2 MB a thread.
        const auto want = static_cast<size_t>(size);
        if (want > bytes.capacity()) decode::ReserveScratch(bytes, want);
        bytes.resize(want);
    }
    size_t got = size > 0 ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
    bytes.resize(got);
    // A file that grew since its size was taken, or a stream without a size: read the rest.
    uint8_t chunk[16384];
    while (!std::ferror(f) && (got = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + got);
    const bool failed = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);  // read-only: closing cannot lose data
    if (failed)
        return Status::failure("Cannot read " + detail::quotedName(path) + ": " +
                               detail::errnoText(err) + ".");
    return Status::success();
}
}  // namespace

Picture MakePicture(Image image) {
    auto data = std::make_shared<PictureData>();
    data->serial = nextSerial();
    data->image = std::move(image);
    return data;
}

namespace {
// ICONDIR: reserved 0, type 1, at least one entry.
bool IsIcon(std::span<const uint8_t> b) {
    return b.size() >= 22 && b[0] == 0 && b[1] == 0 && b[2] == 1 && b[3] == 0 &&
           (b[4] != 0 || b[5] != 0);
}
}  // namespace

Picture MakeIconPicture(std::vector<uint8_t> icoBytes) {
    if (!IsIcon(icoBytes)) return nullptr;
    auto data = std::make_shared<PictureData>();
    data->serial = nextSerial();
    // The first entry's size; 0 stands for 256.
    const int32_t w = icoBytes[6] == 0 ? 256 : icoBytes[6];
    const int32_t h = icoBytes[7] == 0 ? 256 : icoBytes[7];
    data->image = Image(w, h, rgb(0, 0, 0));
    data->iconBytes = std::move(icoBytes);
    return data;
}

namespace {
// The buffer a thread reads its pictures into, kept from one picture to the next.
decode::ScratchBytes& ReadBuffer() {
    thread_local decode::ScratchBytes bytes;
    return bytes;
}

// A very large file's buffer is not kept once it is decoded: on the 32-bit build the
// address space is better left to the frames.
struct TrimReadBuffer {
    ~TrimReadBuffer() {
        decode::ScratchBytes& bytes = ReadBuffer();
        if (bytes.capacity() > (size_t{16} << 20)) decode::ScratchBytes().swap(bytes);
    }
};
}  // namespace

Status DecodePictureFile(const std::string& path, Pixel background, Image& out, bool& isIcon) {
    out = Image();
    isIcon = false;
    decode::ScratchBytes& bytes = ReadBuffer();
    if (Status read = ReadPictureFile(path, bytes); !read.ok) return read;
    const TrimReadBuffer trim;
    if (IsIcon(bytes)) {
        isIcon = true;
        return Status::success();
    }
    if (Status decoded = DecodePicture(bytes, background, out); !decoded.ok) {
        return Status::failure(path + ": " + decoded.reason);
    }
    return Status::success();
}

Status LoadPicture(const std::string& path, Pixel background, Picture& out) {
    out = nullptr;
    decode::ScratchBytes& bytes = ReadBuffer();
    if (Status read = ReadPictureFile(path, bytes); !read.ok) return read;
    const TrimReadBuffer trim;
    if (IsIcon(bytes)) {
        out = MakeIconPicture(std::vector<uint8_t>(bytes.begin(), bytes.end()));
        return Status::success();
    }
    Image image;
    if (Status decoded = DecodePicture(bytes, background, image); !decoded.ok) {
        return Status::failure(path + ": " + decoded.reason);
    }
    out = MakePicture(std::move(image));
    return Status::success();
}

}  // namespace tk
