// Turning a picture file into a picture slot.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "region/region_store.h"
#include "toolkit/gdi_region.h"
#include "toolkit/region.h"

namespace pakilo {

// Loads the picture at `path` into a slot (the next free one from kFirstPictureSlot when
// slot is below it), keeps its picture and stores its outline in the slot's record. Returns the
// slot. A picture that cannot be read, or whose outline does not fit a record, is reported and
// leaves no slot behind, so the slots of a set never show a picture without its outline.
int32_t MakeRGNData(const std::string& path, int32_t slot);

// What the loading of one set has learnt so far: the memory its pictures may still take,
// and each picture it could not use, with the reason in the user's words.
struct PictureLoad {
    uint64_t budgetLeft = kPictureMemoryBudget;
    struct Refused {
        std::string name;
        std::string reason;
        bool overBudget = false;
    };
    std::vector<Refused> refused;
    int32_t overBudget = 0;          // how many of the refused ones did not fit the budget
    bool reportEmptyOutline = true;  // list a picture with no pixel of its own as unusable
};

// MakeRGNData for the loading of a set: a picture that cannot be used (not a plain file, too
// large a file, undecodable, beyond the memory budget, an outline of too many rectangles)
// leaves no slot behind and is added to load.refused instead of being reported
// on its own; its decoded pixels count against load.budgetLeft when it is kept.
int32_t MakeRGNData(const std::string& path, int32_t slot, PictureLoad& load);

// Stores a region in record `record` (0..kPictureSlots - 1) and returns the region rebuilt from it,
// or nothing when it was not stored ("画像サイズが大きすぎます。" when it is too large).
std::optional<tk::Region> SaveRGNData(const tk::Region& region, int32_t record);

}  // namespace pakilo
