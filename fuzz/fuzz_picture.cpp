// A picture file of a picture set, from its bytes to the record that display rebuilds the
// outline from: decoding, the row scan, storing and rebuilding must agree on every input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "region/picture_scan.h"
#include "region/region_store.h"
#include "toolkit/gdi_region.h"
#include "toolkit/picture.h"
#include "toolkit/picture_decoders.h"
#include "toolkit/region.h"

namespace {

constexpr tk::Pixel kBackground = tk::rgb(0xD4, 0xD0, 0xC8);

// Every pixel of another colour than the top-left one is in the region, and no other.
void CheckCoverage(const tk::Image& img, const tk::Region& region) {
    const size_t w = static_cast<size_t>(img.width);
    std::vector<uint8_t> covered(img.pixels.size(), 0);
    for (const tk::Rect& r : region.rects()) {
        FUZZ_CHECK(r.left >= 0 && r.top >= 0 && r.right <= img.width && r.bottom <= img.height,
                   "a rectangle outside the picture");
        for (int32_t y = r.top; y < r.bottom; ++y) {
            for (int32_t x = r.left; x < r.right; ++x) {
                uint8_t& c = covered[static_cast<size_t>(y) * w + static_cast<size_t>(x)];
                FUZZ_CHECK(c == 0, "a pixel covered twice");
                c = 1;
            }
        }
    }
    const tk::Pixel key = img.pixels[0];
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        FUZZ_CHECK((covered[i] != 0) == (img.pixels[i] != key), "region and pixels disagree");
    }
}

// The JPEG decoder of the builds without libjpeg-turbo (the Windows build), which the
// dispatch below does not reach on this one.
void CheckStbJpeg(std::span<const uint8_t> bytes) {
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8) return;
    tk::Image img;
    const tk::decode::Failure f = tk::decode::DecodeJpegWithStb(bytes, {1024, 1024}, img);
    if (f) {
        FUZZ_CHECK(img.empty(), "a refused JPEG left pixels");
        return;
    }
    FUZZ_CHECK(img.width > 0 && img.height > 0 && img.width <= 1024 && img.height <= 1024,
               "a JPEG of an impossible size decoded");
    FUZZ_CHECK(
        img.pixels.size() == static_cast<size_t>(img.width) * static_cast<size_t>(img.height),
        "JPEG pixel count does not match the size");
    for (tk::Pixel p : img.pixels) FUZZ_CHECK(p >> 24 == 0xFF, "a JPEG pixel is not opaque");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckStbJpeg(std::span<const uint8_t>(data, size));
    tk::Image img;
    // Smaller limits than the program's keep each run quick: a few bytes of GIF may declare
    // a screen of 4096 x 4096. The limits themselves are checked by the unit tests.
    const tk::DecodeLimits limits{1024, 1024};
    const tk::Status decoded =
        tk::DecodePicture(std::span<const uint8_t>(data, size), kBackground, img, limits);
    if (!decoded) {
        FUZZ_CHECK(!decoded.reason.empty(), "a refusal without a reason");
        FUZZ_CHECK(img.empty() && img.pixels.empty(), "a refusal that left pixels");
        return 0;
    }
    FUZZ_CHECK(img.width > 0 && img.height > 0, "an empty picture decoded");
    FUZZ_CHECK(img.width <= 1024 && img.height <= 1024, "a picture beyond the limits decoded");
    FUZZ_CHECK(
        img.pixels.size() == static_cast<size_t>(img.width) * static_cast<size_t>(img.height),
        "pixel count does not match the size");
    // Every pixel is a colour: a transparent GIF pixel has taken the key colour.
    for (tk::Pixel p : img.pixels) FUZZ_CHECK(p >> 24 == 0xFF, "a pixel is not opaque");

    int rows = 0;
    const tk::Region region = pakilo::ScanPictureRegion(img, [&rows] { ++rows; });
    FUZZ_CHECK(rows == img.height, "the scan did not yield once per row");
    std::string why;
    FUZZ_CHECK(region.checkInvariant(&why), why.c_str());
    CheckCoverage(img, region);

    pakilo::RegionRecord record;
    const pakilo::StoreResult stored = pakilo::StoreRegion(region, record);
    if (stored == pakilo::StoreResult::TooLarge) {
        FUZZ_CHECK(region.rects().size() > pakilo::RegionRecord::kMaxRects,
                   "a region that fits was refused");
        FUZZ_CHECK(
            std::all_of(record.bytes.begin(), record.bytes.end(), [](uint8_t b) { return b == 0; }),
            "a refused region was partly stored");
        return 0;
    }
    FUZZ_CHECK(stored == pakilo::StoreResult::Stored, "storing a valid region failed");
    FUZZ_CHECK(record.dwSize() == 32, "dwSize is not 32");
    FUZZ_CHECK(record.iType() == 1, "iType is not RDH_RECTANGLES");
    FUZZ_CHECK(uint64_t{record.nCount()} * 16 == record.nRgnSize(), "nCount * 16 != nRgnSize");
    FUZZ_CHECK(record.nCount() == region.rects().size(), "nCount is not the rectangle count");
    const tk::Rect bound = region.bound();
    FUZZ_CHECK(record.bound(0) == bound.left && record.bound(1) == bound.top &&
                   record.bound(2) == bound.right && record.bound(3) == bound.bottom,
               "rcBound is not the region's bound");

    const std::optional<tk::Region> rebuilt =
        tk::ExtCreateRegion(record.dataSize(), record.bytes.data());
    FUZZ_CHECK(rebuilt.has_value(), "the stored record does not rebuild");
    FUZZ_CHECK(rebuilt->checkInvariant(&why), why.c_str());
    FUZZ_CHECK(*rebuilt == region, "the rebuilt region differs from the stored one");
    return 0;
}
