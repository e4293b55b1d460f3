#include "region/region_cache.h"

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "region/region_store.h"
#include "toolkit/gdi_region.h"

namespace pakilo {

namespace {
struct Entry {
    bool filled = false;
    std::vector<uint8_t> bytes;  // the record's region data the region was built from
    std::optional<tk::Region> region;
    uint64_t version = 0;
};
std::array<Entry, 52> g_entries;
uint64_t g_versions = 0;
}  // namespace

CachedRegion RegionOfSlot(int32_t slot) {
    const RegionRecord* record = RecordOfSlot(slot);
    if (record == nullptr) return {};
    Entry& e = g_entries[slot == 0 ? 0 : static_cast<size_t>(slot - 1000 + 1)];
    const uint32_t n = record->dataSize();
    // The record is compared, not trusted to announce its changes: whatever wrote it, the
    // region shown is the one its bytes give.
    const bool same = e.filled && e.bytes.size() == n &&
                      (n == 0 || std::memcmp(e.bytes.data(), record->bytes.data(), n) == 0);
    if (!same) {
        e.bytes.assign(record->bytes.begin(), record->bytes.begin() + n);
        e.region = tk::ExtCreateRegion(n, record->bytes.data());
        e.version = ++g_versions;
        e.filled = true;
    }
    return {e.region ? &*e.region : nullptr, e.version};
}

}  // namespace pakilo
