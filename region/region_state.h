// The region engine's part of the program state: everything a picture slot is besides its
// picture element (which the picture holder form keeps), in one place.
#pragma once

#include <array>
#include <cstdint>

#include "region/region_cache.h"
#include "region/region_store.h"
#include "toolkit/types.h"

namespace pakilo {

// The program state owns one for the program's run (app/program.h); a test of the region
// engine on its own makes its own. The one made last is the current one, which every
// region procedure works on, until it is destroyed. It is too large for the stack, so its
// owner keeps it on the heap. A new one starts with every record zero and the flag 0, as
// at program start.
struct RegionState {
    RegionState();
    ~RegionState();
    RegionState(const RegionState&) = delete;
    RegionState& operator=(const RegionState&) = delete;

    RegionStore store;
    int16_t RGNDataInitFlag = 0;  // -1 once the built-in shape is in store.BuiltInRGNData
    // Per picture slot: whether its picture and record belong together (SlotReady).
    std::array<bool, kPictureSlots> slotReady{};
    RegionCache cache;
};

// The current region state; there must be one.
RegionState& Regions();

}  // namespace pakilo
