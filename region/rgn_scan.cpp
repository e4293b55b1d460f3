/*
 * Turns a picture into a region and a region into a slot's record. ScanPictureRegion collects, row
 * by row, the pixels that differ from the top-left one. StoreRegion writes a region's data,
 * rebuilds a region from those bytes and stores the rebuilt form.
 */
#include "region/rgn_scan.h"

#include <utility>
#include <vector>

namespace pakilo {

tk::Region ScanPictureRegion(const tk::Image& picture, const std::function<void()>& eachRow) {
    tk::RegionBuilder builder;
    if (picture.empty()) return builder.finish();
    const tk::Pixel key = picture.at(0, 0);
    std::vector<std::pair<int32_t, int32_t>> spans;
    for (int32_t y = 0; y < picture.height; ++y) {
        if (eachRow) eachRow();
        spans.clear();
        const tk::Pixel* row = picture.row(y);
        const int32_t w = picture.width;
        int32_t x = 0;
        while (x < w) {
            while (x < w && row[x] == key) ++x;
            if (x == w) break;
            const int32_t start = x;
            while (x < w && row[x] != key) ++x;
            // The end is exclusive: a row of key, A, A, key gives the span 1, 3.
            spans.emplace_back(start, x);
        }
        builder.addRow(y, spans);
    }
    return builder.finish();
}

StoreResult StoreRegion(const tk::Region& region, RegionRecord& record) {
    // A call without a buffer only asks for the size, so an oversized region is refused before the
    // record is touched.
    const uint32_t needed = tk::GetRegionData(region, 0, nullptr);
    if (needed == 0) return StoreResult::Failed;
    if (needed > RegionRecord::kSize) return StoreResult::TooLarge;
    if (tk::GetRegionData(region, RegionRecord::kSize, record.bytes.data()) == 0) {
        return StoreResult::Failed;
    }
    // What the record holds is what the platform gives back for it.
    std::optional<tk::Region> rebuilt = tk::ExtCreateRegion(record.dataSize(), record.bytes.data());
    // From here on a result other than Stored leaves the record overwritten.
    if (!rebuilt) return StoreResult::Failed;
    if (tk::GetRegionData(*rebuilt, 0, nullptr) > RegionRecord::kSize) return StoreResult::TooLarge;
    tk::GetRegionData(*rebuilt, RegionRecord::kSize, record.bytes.data());
    return StoreResult::Stored;
}

}  // namespace pakilo
