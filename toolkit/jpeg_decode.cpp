// JPEG decoding with libjpeg-turbo, where the build has it (the Linux build): its SIMD
// decoder writes the rows straight into the picture's image as 0xFFRRGGBB words.
#include "toolkit/picture_decoders.h"

#if PAKILO_HAVE_LIBJPEG

#include <dlfcn.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
// The message codes, to tell a file cut short and memory running out from damage.
#include <jerror.h>

namespace tk::decode {
namespace {

// libjpeg is loaded the first time a JPEG is decoded, not at start-up: most picture sets
// hold none, and a library mapped for nothing is resident memory for as long as the mascot
// runs. The library of the headers' interface version (libjpeg.so.62 for version 62,
// libjpeg.so.8 for 80).
struct Library {
    decltype(&::jpeg_std_error) stdError = nullptr;
    decltype(&::jpeg_CreateDecompress) createDecompress = nullptr;
    decltype(&::jpeg_mem_src) memSrc = nullptr;
    decltype(&::jpeg_read_header) readHeader = nullptr;
    decltype(&::jpeg_start_decompress) startDecompress = nullptr;
    decltype(&::jpeg_read_scanlines) readScanlines = nullptr;
    decltype(&::jpeg_finish_decompress) finishDecompress = nullptr;
    decltype(&::jpeg_destroy_decompress) destroyDecompress = nullptr;
    bool ok = false;
};

#if JPEG_LIB_VERSION == 62
constexpr const char* kLibraryName = "libjpeg.so.62";
#elif JPEG_LIB_VERSION == 70
constexpr const char* kLibraryName = "libjpeg.so.7";
#elif JPEG_LIB_VERSION == 80
constexpr const char* kLibraryName = "libjpeg.so.8";
#else
#error "an interface version of libjpeg this file does not know the library name of"
#endif

template <typename F>
bool Find(void* module, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(module, name));
    return f != nullptr;
}

// nullptr when the library cannot be loaded (a JPEG is then refused as a form not read).
// Loaded once, whichever decoding thread comes first; never unloaded.
const Library* Jpeg() {
    static const Library lib = [] {
        Library l;
        void* m = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (m == nullptr) return l;
        l.ok = Find(m, "jpeg_std_error", l.stdError) &&
               Find(m, "jpeg_CreateDecompress", l.createDecompress) &&
               Find(m, "jpeg_mem_src", l.memSrc) && Find(m, "jpeg_read_header", l.readHeader) &&
               Find(m, "jpeg_start_decompress", l.startDecompress) &&
               Find(m, "jpeg_read_scanlines", l.readScanlines) &&
               Find(m, "jpeg_finish_decompress", l.finishDecompress) &&
               Find(m, "jpeg_destroy_decompress", l.destroyDecompress);
        return l;
    }();
    return lib.ok ? &lib : nullptr;
}

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf escape;
    PictureFault fault;
};

[[noreturn]] void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->fault = err->base.msg_code == JERR_OUT_OF_MEMORY ? PictureFault::OutOfMemory
                                                          : PictureFault::Damaged;
    std::longjmp(err->escape, 1);
}

// A file that ends early is padded by the library with an end marker and decodes as grey;
// it is refused instead. Other warnings (stray bytes between segments) leave a picture
// that shows as its author saw it.
void OnMessage(j_common_ptr cinfo, int level) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && err->base.msg_code == JWRN_JPEG_EOF) {
        err->fault = PictureFault::CutShort;
        std::longjmp(err->escape, 1);
    }
}

uint32_t Be16(const uint8_t* p) {
    return (uint32_t{p[0]} << 8) | p[1];
}

// The frame header's size, found by walking the segments: the limits are checked before the
// library reads (and sizes its buffers by) any table. False when no frame header is found
// before the first scan or the end of the file; the library then gives the reason.
bool DeclaredSize(std::span<const uint8_t> b, int64_t& width, int64_t& height) {
    size_t at = 2;
    while (at + 4 <= b.size()) {
        if (b[at] != 0xFF) return false;
        const uint8_t marker = b[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return false;
        const size_t length = Be16(&b[at + 2]);
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 7 || at + 9 > b.size()) return false;
            height = Be16(&b[at + 5]);
            width = Be16(&b[at + 7]);
            return true;
        }
        if (length < 2) return false;
        at += 2 + length;
    }
    return false;
}

// Adobe's CMYK (and YCCK, which the library turns into CMYK) is stored inverted.
void CmykRow(const uint8_t* src, Pixel* dst, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, src += 4) {
        const uint32_t k = src[3];
        dst[x] = rgb(static_cast<uint8_t>(src[0] * k / 255), static_cast<uint8_t>(src[1] * k / 255),
                     static_cast<uint8_t>(src[2] * k / 255));
    }
}

// Kept apart from any C++ object with a destructor: longjmp leaves this frame.
PictureFault Run(const Library& lib, jpeg_decompress_struct& cinfo, ErrorManager& err,
                 std::span<const uint8_t> b, Image& out, std::vector<uint8_t>& cmyk,
                 long maxMemory) {
    if (setjmp(err.escape) != 0) return err.fault;
    lib.createDecompress(&cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    lib.memSrc(&cinfo, b.data(), static_cast<unsigned long>(b.size()));
    lib.readHeader(&cinfo, TRUE);
    // The size the library reads is the one that was checked and allocated for: a file whose
    // markers tell the two apart is damaged, and is refused before the library allocates its
    // buffers for that other size.
    if (static_cast<int64_t>(cinfo.image_width) != out.width ||
        static_cast<int64_t>(cinfo.image_height) != out.height)
        return PictureFault::Damaged;
    // The library's whole-image buffers (a progressive file's coefficients) stay within what a
    // picture of the checked size needs; beyond it the library stops with an error.
    cinfo.mem->max_memory_to_use = maxMemory;
    // A progressive file keeps all its coefficients while it decodes, two bytes each, 64 a
    // block: memory like a picture's own, which a set decoded on several threads counts.
    if (cinfo.progressive_mode) {
        // Blocks of 8 x 8 of one component across (or down) a picture of `size` pixels.
        auto blocks = [](JDIMENSION size, int factor, int maxFactor) {
            const uint64_t scale = 8 * static_cast<uint64_t>(std::max(maxFactor, 1));
            return (uint64_t{size} * static_cast<uint64_t>(factor) + scale - 1) / scale;
        };
        uint64_t coefficients = 0;
        for (int c = 0; c < cinfo.num_components; ++c) {
            const jpeg_component_info& comp = cinfo.comp_info[c];
            coefficients +=
                blocks(cinfo.image_width, comp.h_samp_factor, cinfo.max_h_samp_factor) *
                blocks(cinfo.image_height, comp.v_samp_factor, cinfo.max_v_samp_factor) * 64 * 2;
        }
        if (!AdmitWorkingMemory(coefficients)) return PictureFault::OutOfMemory;
    }
    const bool isCmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = isCmyk ? JCS_CMYK : JCS_EXT_BGRA;
    // The accurate transform and smooth upsampling, as the Windows build's decoder does: the
    // outline keys on exact colours, and the fast transform moves a flat key colour by a
    // level or two (#FF00FF became #FF00FC), so one set would give two outlines.
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    lib.startDecompress(&cinfo);
    if (static_cast<int64_t>(cinfo.output_width) != out.width ||
        static_cast<int64_t>(cinfo.output_height) != out.height)
        return PictureFault::Damaged;
    if (isCmyk) cmyk.resize(static_cast<size_t>(cinfo.output_width) * 4);
    while (cinfo.output_scanline < cinfo.output_height) {
        Pixel* row = out.pixels.data() + static_cast<size_t>(cinfo.output_scanline) * out.width;
        JSAMPROW target = isCmyk ? cmyk.data() : reinterpret_cast<JSAMPROW>(row);
        if (lib.readScanlines(&cinfo, &target, 1) != 1) return PictureFault::CutShort;
        if (isCmyk) CmykRow(cmyk.data(), row, cinfo.output_width);
    }
    lib.finishDecompress(&cinfo);
    return PictureFault::None;
}

}  // namespace

Failure DecodeJpeg(std::span<const uint8_t> b, const DecodeLimits& limits, Image& out) {
    int64_t width = 0;
    int64_t height = 0;
    // Without a frame header (a file cut before it, most often) the image stays empty and
    // the library stops with the reason before it would write a row.
    if (DeclaredSize(b, width, height)) {
        if (width <= 0 || height <= 0) return Fail(PictureFault::Damaged);
        if (width > limits.maxWidth || height > limits.maxHeight)
            return {PictureFault::TooLarge, width, height};
        if (Failure f = AllocateImage(width, height, out)) return f;
    }
    const Library* lib = Jpeg();
    if (lib == nullptr) {
        out = Image();
        return Fail(PictureFault::Unsupported);
    }
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::memset(&cinfo, 0, sizeof cinfo);
    cinfo.err = lib->stdError(&err.base);
    err.base.error_exit = OnError;
    err.base.emit_message = OnMessage;
    err.fault = PictureFault::Damaged;
    std::vector<uint8_t> cmyk;
    // A progressive file keeps every coefficient: two bytes for each of at most four
    // components of each pixel, padded to whole blocks; 16 bytes a pixel and a megabyte over.
    const long maxMemory = static_cast<long>(int64_t{16} * out.width * out.height + (1 << 20));
    const PictureFault fault = Run(*lib, cinfo, err, b, out, cmyk, maxMemory);
    lib->destroyDecompress(&cinfo);
    if (fault != PictureFault::None) {
        out = Image();
        return Fail(fault);
    }
    return {};
}

}  // namespace tk::decode

#endif
