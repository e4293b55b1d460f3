// Picture decoding: recognises the format from the bytes, then hands them to the format's
// decoder: bmp_decode.cpp, gif_decode.cpp, and for JPEG libjpeg-turbo (jpeg_decode.cpp)
// where the build has it, else stb_image below. The checks around stb refuse what it would
// quietly accept (a file cut short decodes as grey there) and what it would read wrongly,
// so that every backend shows the same pixels or the same reason.
#include "toolkit/picture.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "toolkit/picture_decoders.h"

#define STB_IMAGE_IMPLEMENTATION
// JPEG for the builds without libjpeg-turbo; compiled everywhere so that one fuzz target
// covers it.
#define STBI_ONLY_JPEG
// PNG only for the images inside modern icon files; DecodePicture recognises no PNG.
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#include <stb_image.h>

namespace tk {

namespace {
thread_local PixelGate* threadGate = nullptr;
}  // namespace

PixelGate* SetThreadPixelGate(PixelGate* gate) {
    PixelGate* old = threadGate;
    threadGate = gate;
    return old;
}

namespace decode {

bool AdmitWorkingMemory(uint64_t bytes) {
    return threadGate == nullptr || threadGate->admit(bytes);
}

Failure AllocateImage(int64_t width, int64_t height, Image& out) {
    if (threadGate != nullptr &&
        !threadGate->admit(static_cast<uint64_t>(width) * static_cast<uint64_t>(height) *
                           sizeof(Pixel))) {
        out = Image();
        return Fail(PictureFault::OutOfMemory);
    }
    try {
        Image img;
        img.width = static_cast<int32_t>(width);
        img.height = static_cast<int32_t>(height);
        const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
        {
            // The frame's pixels go where a set keeps its frames: in large pages, packed.
            const ArenaPixels arena;
            img.pixels.reserve(count);
        }
        // Not cleared: every decoder writes each pixel of its frame (or fails, and the
        // frame goes).
        img.pixels.resize(count);
        out = std::move(img);
    } catch (const std::bad_alloc&) {
        out = Image();
        return Fail(PictureFault::OutOfMemory);
    } catch (const std::length_error&) {
        out = Image();
        return Fail(PictureFault::OutOfMemory);
    }
    return {};
}

Pixel FreeKeyColour(std::span<const Pixel> used, Pixel preferred) {
    std::vector<Pixel> taken(used.begin(), used.end());
    for (Pixel& p : taken) p |= 0xFF000000u;
    std::sort(taken.begin(), taken.end());
    auto isTaken = [&taken](Pixel p) { return std::binary_search(taken.begin(), taken.end(), p); };
    preferred |= 0xFF000000u;
    if (!isTaken(preferred)) return preferred;
    const int r0 = red(preferred);
    const int g0 = green(preferred);
    const int b0 = blue(preferred);
    // Shell by shell outwards: a free colour found at a squared distance of at most the
    // shell's radius squared is nearer than anything outside the cube searched so far.
    for (int radius = 1; radius <= 255; ++radius) {
        int64_t best = -1;
        Pixel bestColour = preferred;
        for (int r = std::max(0, r0 - radius); r <= std::min(255, r0 + radius); ++r)
            for (int g = std::max(0, g0 - radius); g <= std::min(255, g0 + radius); ++g)
                for (int b = std::max(0, b0 - radius); b <= std::min(255, b0 + radius); ++b) {
                    const Pixel c = rgb(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                        static_cast<uint8_t>(b));
                    const int64_t d = int64_t{r - r0} * (r - r0) + int64_t{g - g0} * (g - g0) +
                                      int64_t{b - b0} * (b - b0);
                    if (isTaken(c)) continue;
                    if (best < 0 || d < best || (d == best && c < bestColour)) {
                        best = d;
                        bestColour = c;
                    }
                }
        if (best >= 0 && best <= int64_t{radius} * radius) return bestColour;
    }
    return preferred;  // unreachable: a picture has far fewer colours than there are
}

namespace {

// Whether a Huffman table segment (DHT) whose length field is at `at` is one stb can take:
// stb_image 2.27 fills its table of code sizes without checking that a table's 16 code
// counts add up to at most 256, and writes past that table when they do. It reads the
// tables as it does, by the segment's length, reading bytes past the end of the file as 0.
bool HuffmanTablesFit(std::span<const uint8_t> b, size_t at, size_t segment, unsigned& defined) {
    auto byte = [&b](size_t i) -> size_t { return i < b.size() ? b[i] : 0; };
    int64_t left = static_cast<int64_t>(segment) - 2;
    size_t p = at + 2;
    while (left > 0) {
        const size_t kind = byte(p++);  // table class and number
        if ((kind >> 4) <= 1 && (kind & 15) <= 3) defined |= 1u << ((kind >> 4) * 4 + (kind & 15));
        size_t codes = 0;
        for (size_t i = 0; i < 16; ++i) codes += byte(p++);
        if (codes > 256) return false;
        p += codes;
        left -= 17 + static_cast<int64_t>(codes);
    }
    return true;
}

// Whether every Huffman table a scan header (SOS, length field at `at`) names has been
// defined: stb decodes with an undefined table's zeroed limits and reads past them.
// A sequential frame's scans use both tables whatever their coefficient range says.
bool ScanTablesDefined(std::span<const uint8_t> b, size_t at, size_t segment, unsigned defined,
                       bool progressive) {
    if (segment < 3 || b.size() - at < segment) return true;  // cut short: told apart elsewhere
    const size_t components = b[at + 2];
    if (segment < 6 + 2 * components) return false;
    const uint8_t start = b[at + 3 + 2 * components];  // first coefficient of the scan
    const uint8_t end = b[at + 4 + 2 * components];    // last coefficient
    for (size_t i = 0; i < components; ++i) {
        const uint8_t tables = b[at + 4 + 2 * i];
        const unsigned dc = tables >> 4;
        const unsigned ac = tables & 15;
        const bool needsDc = !progressive || start == 0;
        const bool needsAc = !progressive || end > 0;
        if (needsDc && (dc > 3 || (defined & (1u << dc)) == 0)) return false;
        if (needsAc && (ac > 3 || (defined & (1u << (4 + ac))) == 0)) return false;
    }
    return true;
}

// Walks the JPEG's markers to the end-of-image marker. stb fills a scan that ends early with
// grey, so a cut-off photo would otherwise load as half a picture. With tablesOnly, only
// the Huffman tables are checked and a file cut short passes: stb reads tables already
// while it looks for the size, so they are checked before, and the rest after the size.
PictureFault CheckJpegBody(std::span<const uint8_t> b, bool tablesOnly = false) {
    size_t at = 2;
    bool inScan = false;
    unsigned defined = 0;  // Huffman tables seen: DC 0-3 in bits 0-3, AC 0-3 in bits 4-7
    bool progressive = false;
    while (at < b.size()) {
        if (b[at] != 0xFF) {
            if (!inScan) return PictureFault::Damaged;
            ++at;
            continue;
        }
        size_t m = at + 1;
        while (m < b.size() && b[m] == 0xFF) ++m;  // fill bytes
        if (m >= b.size()) break;
        const uint8_t marker = b[m];
        at = m + 1;
        if (marker == 0xD9) return PictureFault::None;
        if (inScan && (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7))) continue;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            inScan = false;
            continue;
        }
        if (b.size() - at < 2) break;
        const size_t segment = (size_t{b[at]} << 8) | b[at + 1];  // big-endian length
        if (segment < 2) return PictureFault::Damaged;
        if (marker == 0xC4 && !HuffmanTablesFit(b, at, segment, defined))
            return PictureFault::Damaged;
        if (marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE)
            progressive = true;
        if (marker == 0xDA && !tablesOnly &&
            !ScanTablesDefined(b, at, segment, defined, progressive))
            return PictureFault::Damaged;
        if (b.size() - at < segment) break;
        at += segment;
        inScan = marker == 0xDA;
    }
    return tablesOnly ? PictureFault::None : PictureFault::CutShort;
}

Failure StbFailure() {
    const char* why = stbi_failure_reason();
    if (why != nullptr && std::strcmp(why, "outofmem") == 0) return Fail(PictureFault::OutOfMemory);
    return Fail(PictureFault::Damaged);
}

}  // namespace

// stb's JPEG reader, for the builds without libjpeg-turbo: the size is checked from stb's
// own reading of the header, the body by the walk above, then stb decodes to 8-bit
// channels that are packed into the image.
Failure DecodeJpegWithStb(std::span<const uint8_t> b, const DecodeLimits& limits, Image& out) {
    if (b.size() > static_cast<size_t>(INT_MAX)) return Fail(PictureFault::TooLarge);
    // stb reads the Huffman tables already while it looks for the size.
    if (PictureFault f = CheckJpegBody(b, true); f != PictureFault::None) return Fail(f);
    const auto* data = reinterpret_cast<const stbi_uc*>(b.data());
    const int len = static_cast<int>(b.size());
    int w = 0;
    int h = 0;
    int channels = 0;
    if (stbi_info_from_memory(data, len, &w, &h, &channels) == 0) {
        if (PictureFault f = CheckJpegBody(b); f != PictureFault::None) return Fail(f);
        return StbFailure();
    }
    if (w <= 0 || h <= 0) return Fail(PictureFault::Damaged);
    if (w > limits.maxWidth || h > limits.maxHeight) return {PictureFault::TooLarge, w, h};
    if (PictureFault f = CheckJpegBody(b); f != PictureFault::None) return Fail(f);
    int dw = 0;
    int dh = 0;
    stbi_uc* px = stbi_load_from_memory(data, len, &dw, &dh, &channels, 3);
    if (px == nullptr) return StbFailure();
    if (dw != w || dh != h) {
        stbi_image_free(px);
        return Fail(PictureFault::Damaged);
    }
    if (Failure f = AllocateImage(dw, dh, out)) {
        stbi_image_free(px);
        return f;
    }
    const size_t count = out.pixels.size();
    for (size_t i = 0; i < count; ++i) {
        const stbi_uc* p = px + i * 3;
        out.pixels[i] = rgb(p[0], p[1], p[2]);
    }
    stbi_image_free(px);
    return {};
}

#if !PAKILO_HAVE_LIBJPEG
Failure DecodeJpeg(std::span<const uint8_t> b, const DecodeLimits& limits, Image& out) {
    return DecodeJpegWithStb(b, limits, out);
}
#endif

}  // namespace decode

namespace {

enum class Format { Bmp, Gif, Jpeg };

const char* FormatName(Format f) {
    switch (f) {
        case Format::Bmp:
            return "BMP";
        case Format::Gif:
            return "GIF";
        case Format::Jpeg:
            return "JPEG";
    }
    return "";
}

std::optional<Format> Recognise(std::span<const uint8_t> b) {
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') return Format::Bmp;
    if (b.size() >= 6 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F' && b[3] == '8' &&
        (b[4] == '7' || b[4] == '9') && b[5] == 'a')
        return Format::Gif;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return Format::Jpeg;
    return std::nullopt;
}

decode::Failure Decode(std::span<const uint8_t> bytes, Pixel preferredKey, Image& out,
                       const DecodeLimits& limits, const char*& format) {
    if (bytes.empty()) return decode::Fail(PictureFault::Empty);
    const std::optional<Format> f = Recognise(bytes);
    if (!f) return decode::Fail(PictureFault::NotAPicture);
    format = FormatName(*f);
    if (bytes.size() > static_cast<size_t>(INT_MAX)) return decode::Fail(PictureFault::TooLarge);
    switch (*f) {
        case Format::Bmp:
            return decode::DecodeBmp(bytes, limits, out);
        case Format::Gif:
            return decode::DecodeGif(bytes, preferredKey, limits, out);
        case Format::Jpeg:
            return decode::DecodeJpeg(bytes, limits, out);
    }
    return decode::Fail(PictureFault::NotAPicture);
}

}  // namespace

std::string PictureFaultText(PictureFault fault, const char* format) {
    const std::string name = format != nullptr && *format != '\0' ? std::string(format) : "画像";
    switch (fault) {
        case PictureFault::None:
            return "";
        case PictureFault::Empty:
            return "ファイルが空です";
        case PictureFault::NotAPicture:
            return "BMP、GIF、JPEG のどの画像でもありません";
        case PictureFault::CutShort:
            return name + " のデータが途中で切れています";
        case PictureFault::Damaged:
            return name + " のデータが壊れています";
        case PictureFault::Unsupported:
            return "この " + name + " の形式には対応していません";
        case PictureFault::TooLarge:
            return "画像が大きすぎます";
        case PictureFault::OutOfMemory:
            return "画像を読み込むためのメモリが足りません";
    }
    return "";
}

Status DecodePicture(std::span<const uint8_t> bytes, Pixel preferredKey, Image& out,
                     const DecodeLimits& limits, PictureFault* fault) {
    out = Image();
    const char* format = "";
    decode::Failure failure;
    try {
        failure = Decode(bytes, preferredKey, out, limits, format);
    } catch (const std::bad_alloc&) {
        failure = decode::Fail(PictureFault::OutOfMemory);
    }
    if (fault != nullptr) *fault = failure.fault;
    if (!failure) return Status::success();
    out = Image();
    std::string reason = PictureFaultText(failure.fault, format);
    if (failure.fault == PictureFault::TooLarge && failure.width > 0) {
        reason += "（" + std::to_string(failure.width) + " × " + std::to_string(failure.height) +
                  " ピクセル。表示できるのは " + std::to_string(limits.maxWidth) + " × " +
                  std::to_string(limits.maxHeight) + " までです）";
    }
    return Status::failure(reason);
}

}  // namespace tk
