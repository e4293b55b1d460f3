#include "region/region_cache.h"

#include <cstring>

#include "region/region_state.h"
#include "toolkit/gdi_region.h"

namespace pakilo {

CachedRegion RegionOfSlot(int32_t slot) {
    const RegionRecord* record = RecordOfSlot(slot);
    if (record == nullptr) return {};
    RegionCache& cache = Regions().cache;
    RegionCache::Entry& e =
        cache.entries[slot == kBuiltInSlot ? 0 : static_cast<size_t>(slot - kFirstPictureSlot + 1)];
    const uint32_t n = record->dataSize();
    // The record is compared, not trusted to announce its changes: whatever wrote it, the
    // region shown is the one its bytes give.
    const bool same = e.filled && e.bytes.size() == n &&
                      (n == 0 || std::memcmp(e.bytes.data(), record->bytes.data(), n) == 0);
    if (!same) {
        e.bytes.assign(record->bytes.begin(), record->bytes.begin() + n);
        e.region = tk::ExtCreateRegion(n, record->bytes.data());
        e.version = ++cache.versions;
        e.filled = true;
    }
    return {e.region ? &*e.region : nullptr, e.version};
}

}  // namespace pakilo
