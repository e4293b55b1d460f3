// The region engine's part of the program state: everything a picture slot is besides its
// picture element (which the picture holder form keeps), in one place.
#pragma once

#include <array>
#include <cstdint>

#include "region/region_cache.h"
#include "region/region_store.h"
#include "toolkit/types.h"

namespace pakilo {

// What the last paint left on a form's persistent image (SetRGNPicture).
// Painting the same picture through the same outline at the same place onto an image
// nobody touched since gives the same pixels, so it is not done again.
struct LastPaint {
    uint64_t form = 0;     // the form's serial
    uint64_t picture = 0;  // the picture's serial
    uint64_t regionVersion = 0;
    int32_t x = 0;
    int32_t y = 0;
    tk::Pixel background = 0;
    uint64_t generation = 0;
};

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
    LastPaint lastPaint;
};

// The current region state; there must be one.
RegionState& Regions();

}  // namespace pakilo
