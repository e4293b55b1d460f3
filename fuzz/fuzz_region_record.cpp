// A region record as ExtCreateRegion meets it: any bytes at all. What it builds must be in
// the banded form, survive a GetRegionData round trip, and cover exactly the pixels of the
// rectangles it was given.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "toolkit/gdi_region.h"
#include "toolkit/region.h"

namespace {

int32_t ReadI32(const uint8_t* p) {
    uint32_t v = 0;
    std::memcpy(&v, p, 4);  // the fuzz host is little-endian, as the record format is
    return static_cast<int32_t>(v);
}

// Small rectangles are painted one pixel at a time and compared with the region: the
// naive union that the band sweep must agree with.
constexpr int32_t kBox = 64;

void CheckAgainstPixels(const uint8_t* data, uint32_t count, const tk::Region& region) {
    std::vector<uint8_t> want(size_t{2 * kBox} * 2 * kBox, 0);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* p = data + 32 + 16 * size_t{i};
        const int32_t l = ReadI32(p), t = ReadI32(p + 4), r = ReadI32(p + 8), b = ReadI32(p + 12);
        const int32_t x0 = std::min(l, r), x1 = std::max(l, r);
        const int32_t y0 = std::min(t, b), y1 = std::max(t, b);
        if (x0 < -kBox || x1 > kBox || y0 < -kBox || y1 > kBox) return;  // too big to paint
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x)
                want[size_t(y + kBox) * 2 * kBox + size_t(x + kBox)] = 1;
    }
    std::vector<uint8_t> got(want.size(), 0);
    for (const tk::Rect& r : region.rects()) {
        FUZZ_CHECK(r.left >= -kBox && r.right <= kBox && r.top >= -kBox && r.bottom <= kBox,
                   "the region reaches beyond the rectangles it was given");
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                got[size_t(y + kBox) * 2 * kBox + size_t(x + kBox)] = 1;
    }
    FUZZ_CHECK(got == want, "the region does not cover the union of its rectangles");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The record travels with a byte count of its own; keep it to what a record can say.
    const uint32_t byteCount = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
    const std::optional<tk::Region> region = tk::ExtCreateRegion(byteCount, data);
    if (!region) return 0;
    FUZZ_CHECK(size >= 32, "a region from fewer than 32 bytes");
    uint32_t count = 0;
    std::memcpy(&count, data + 8, 4);
    FUZZ_CHECK(32 + uint64_t{count} * 16 <= size, "a region from rectangles past the end");

    std::string why;
    FUZZ_CHECK(region->checkInvariant(&why), why.c_str());
    CheckAgainstPixels(data, count, *region);

    const uint32_t needed = tk::GetRegionData(*region, 0, nullptr);
    FUZZ_CHECK(needed == 32 + 16 * region->rects().size(), "GetRegionData's size is wrong");
    std::vector<uint8_t> buffer(needed + 16, 0xAB);
    FUZZ_CHECK(tk::GetRegionData(*region, needed - 1, buffer.data()) == 0,
               "a buffer too small was written");
    FUZZ_CHECK(buffer[0] == 0xAB, "a buffer too small was touched");
    FUZZ_CHECK(tk::GetRegionData(*region, needed + 16, buffer.data()) == needed,
               "GetRegionData did not write the bytes it needs");
    FUZZ_CHECK(
        std::all_of(buffer.begin() + needed, buffer.end(), [](uint8_t b) { return b == 0xAB; }),
        "GetRegionData wrote past the data");
    FUZZ_CHECK(ReadI32(buffer.data()) == 32 && ReadI32(buffer.data() + 4) == 1 &&
                   static_cast<uint32_t>(ReadI32(buffer.data() + 8)) * 16 ==
                       static_cast<uint32_t>(ReadI32(buffer.data() + 12)),
               "the header is not 32, 1, nCount, nCount * 16");

    const std::optional<tk::Region> again = tk::ExtCreateRegion(needed, buffer.data());
    FUZZ_CHECK(again.has_value(), "GetRegionData's bytes do not rebuild");
    FUZZ_CHECK(*again == *region, "the round trip changed the region");
    return 0;
}
