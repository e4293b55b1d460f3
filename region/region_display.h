// Applying a slot to a form: its size, its window outline and its painted picture.
#pragma once

#include <cstdint>

#include "toolkit/gdi_region.h"
#include "toolkit/region.h"
#include "toolkit/toolkit.h"

namespace pakilo {

// Bits of SetRGNPicture's flags.
enum SlotFlags : int32_t { kSlotSize = 1, kSlotOutline = 2, kSlotPaint = 4 };

void ShowRGNPicture(int32_t slot, tk::Form& form, bool paint);
void SetRGNPicture(int32_t slot, tk::Form& form, int32_t flags, float x, float y, bool combine);
void SetRGNSize(int32_t slot, tk::Form& form);
void SetRGNWindow(int32_t slot, tk::Form& form, float x, float y, bool combine);
void PaintRGNPicture(int32_t slot, tk::Form& form, float x, float y);
// A new region from the slot's record, moved by (x, y) twips. A record from which no
// region can be built ends the program with "It failed in reading of region data.".
tk::Region MakeRGNFromData(int32_t slot, float x, float y);

// The slot that is displayed for a requested one: a picture slot that has no picture or
// no outline (a frame beyond the loaded set) shows frame 0 instead, or the built-in
// shape when no picture is loaded at all.
int32_t DisplayableSlot(int32_t slot);

}  // namespace pakilo
