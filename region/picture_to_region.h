// Turning a picture file into a picture slot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "toolkit/gdi_region.h"
#include "toolkit/region.h"

namespace pakilo {

// Loads the picture at `path` into a slot (the next free one from kFirstPictureSlot when
// slot is below it), keeps its picture and stores its outline in the slot's record. Returns the
// slot. A picture that cannot be read, or whose outline does not fit a record, is reported and
// leaves no slot behind, so the slots of a set never show a picture without its outline.
int32_t MakeRGNData(const std::string& path, int32_t slot);

// Stores a region in record `record` (0..kPictureSlots - 1) and returns the region rebuilt from it,
// or nothing when it was not stored ("画像サイズが大きすぎます。" when it is too large).
std::optional<tk::Region> SaveRGNData(const tk::Region& region, int32_t record);

}  // namespace pakilo
