// The region of a slot's record, rebuilt only when the record's bytes change. Every
// display asks for it twice (outline and clipping) at the frame rate.
#pragma once

#include <cstdint>

#include "toolkit/region.h"

namespace pakilo {

struct CachedRegion {
    const tk::Region* region = nullptr;  // null when no region can be built from the record
    uint64_t version = 0;                // changes whenever the record's bytes changed
};

// Slots 0 and 1000..1050; any other slot gives no region.
CachedRegion RegionOfSlot(int32_t slot);

}  // namespace pakilo
