// The region of a slot's record, rebuilt only when the record's bytes change. Every
// display asks for it twice (outline and clipping) at the frame rate.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "region/region_store.h"
#include "toolkit/region.h"

namespace pakilo {

struct CachedRegion {
    const tk::Region* region = nullptr;  // null when no region can be built from the record
    uint64_t version = 0;                // changes whenever the record's bytes changed
};

// The cache's part of the region state: one entry for the built-in shape, then one per
// picture slot.
struct RegionCache {
    struct Entry {
        bool filled = false;
        std::vector<uint8_t> bytes;  // the record's region data the region was built from
        std::optional<tk::Region> region;
        uint64_t version = 0;
    };
    std::array<Entry, 1 + kPictureSlots> entries;
    uint64_t versions = 0;
};

// kBuiltInSlot and kFirstPictureSlot..kLastPictureSlot; any other slot gives no region.
CachedRegion RegionOfSlot(int32_t slot);

}  // namespace pakilo
