/*
 * Turns a picture into a region, row by row from the top, and writes a region into a fixed-size
 * record. StoreRegion asks for the size before it writes, then passes the bytes through
 * ExtCreateRegion and writes them again.
 */
#include "region/picture_scan.h"

#include <vector>

namespace pakilo {

tk::Region ScanPictureRegion(const tk::Image& picture, const std::function<void()>& eachRow) {
    tk::RegionBuilder builder;
    if (picture.empty()) return builder.finish();
    const tk::Pixel key = picture.at(0, 0);
    tk::RunScanner scanner;
    std::vector<tk::Span> spans;
    for (int32_t y = 0; y < picture.height; ++y) {
        if (eachRow) eachRow();
        scanner.scan(picture.row(y), picture.width, key, spans);
        builder.addRow(y, spans);
    }
    return builder.finish();
}

StoreResult StoreRegion(const tk::Region& region, RegionRecord& record) {
    const uint32_t needed = tk::GetRegionData(region, 0, nullptr);
    if (needed == 0) return StoreResult::Failed;
    if (needed > RegionRecord::kSize) return StoreResult::TooLarge;
    if (tk::GetRegionData(region, RegionRecord::kSize, record.bytes.data()) == 0) {
        return StoreResult::Failed;
    }
    // What the record holds is what the platform gives back for it.
    std::optional<tk::Region> rebuilt = tk::ExtCreateRegion(record.dataSize(), record.bytes.data());
    if (!rebuilt) return StoreResult::Failed;
    // The rebuilt region is measured afresh, as it may differ from the first. The record is
    // already written by now, so callers pass a scratch record and copy it only on Stored.
    if (tk::GetRegionData(*rebuilt, 0, nullptr) > RegionRecord::kSize) return StoreResult::TooLarge;
    tk::GetRegionData(*rebuilt, RegionRecord::kSize, record.bytes.data());
    return StoreResult::Stored;
}

}  // namespace pakilo
