#include "region/region_display.h"

#include "region/picture_holder.h"
#include "region/region_cache.h"
#include "region/region_state.h"

namespace pakilo {

namespace {
const tk::Region& regionOrEnd(int32_t slot) {
    const CachedRegion cached = RegionOfSlot(slot);
    if (cached.region == nullptr) {
        tk::MsgBox("It failed in reading of region data.");
        tk::End();
    }
    return *cached.region;
}
}  // namespace

int32_t DisplayableSlot(int32_t slot) {
    if (slot == kBuiltInSlot) return kBuiltInSlot;
    auto& pictures = tk::Ref<frm_RGN_Picture>().pPicture;
    auto usable = [&pictures](int32_t s) {
        // A frame whose outline has no rectangle would leave nothing on the screen to
        // click, and no other way back to the menu: it is shown as the fallback instead.
        return s >= kFirstPictureSlot && s <= kLastPictureSlot &&
               pictures.exists(static_cast<int16_t>(s)) && SlotReady(s) &&
               RecordOfSlot(s)->nCount() > 0;
    };
    if (usable(slot)) return slot;
    if (usable(kFirstPictureSlot)) return kFirstPictureSlot;
    return kBuiltInSlot;
}

void ShowRGNPicture(int32_t slot, tk::Form& form, bool paint) {
    SetRGNPicture(slot, form, paint ? 7 : 3, 0, 0, false);
}

void SetRGNPicture(int32_t slot, tk::Form& form, int32_t flags, float x, float y, bool combine) {
    RegionState& regions = Regions();
    if (regions.RGNDataInitFlag != -1) {
        InitRGNData();
        regions.RGNDataInitFlag = -1;
    }
    slot = DisplayableSlot(slot);
    if (!form.autoRedraw()) form.setAutoRedraw(true);
    if ((flags & kSlotSize) != 0) SetRGNSize(slot, form);
    if ((flags & kSlotOutline) != 0) SetRGNWindow(slot, form, x, y, combine);
    if ((flags & kSlotPaint) != 0) {
        // A still frame is painted anew on every tick; the toolkit sends the screen only a
        // frame that differs from the last one (Framebuffer::takeNewFrame).
        form.cls();
        PaintRGNPicture(slot, form, x, y);
        return;
    }
    form.cls();
}

void SetRGNSize(int32_t slot, tk::Form& form) {
    if (slot == kBuiltInSlot) {
        form.setHeight(480);
        form.setWidth(480);
    } else if (slot >= kFirstPictureSlot) {
        const tk::ImageBox& picture =
            tk::Ref<frm_RGN_Picture>().pPicture(static_cast<int16_t>(slot));
        form.setHeight(picture.height());
        form.setWidth(picture.width());
    }
}

void SetRGNWindow(int32_t slot, tk::Form& form, float x, float y, bool combine) {
    bool applied = false;
    if (x == 0 && y == 0 && !(combine && form.windowRgn())) {
        // The usual tick: the slot's own outline as it is kept, without a copy of it.
        applied = form.setWindowRgn(regionOrEnd(slot).rects());
    } else {
        tk::Region region = MakeRGNFromData(slot, x, y);
        if (combine && form.windowRgn()) {
            const tk::Region current = tk::Region::unionOf(*form.windowRgn());
            region = tk::CombineOr(current, region);
        }
        applied = form.setWindowRgn(region.rects());
    }
    if (!applied) {
        tk::MsgBox("It failed in plastic surgery of a window.");
        tk::End();
    }
}

tk::Region MakeRGNFromData(int32_t slot, float x, float y) {
    tk::Region region = regionOrEnd(slot);
    if (x != 0 || y != 0) tk::OffsetRgn(region, tk::TwipsToPixelsX(x), tk::TwipsToPixelsY(y));
    return region;
}

void PaintRGNPicture(int32_t slot, tk::Form& form, float x, float y) {
    const int32_t dx = tk::TwipsToPixelsX(x);
    const int32_t dy = tk::TwipsToPixelsY(y);
    if (dx == 0 && dy == 0) {
        form.selectClip(regionOrEnd(slot).rects());
    } else {
        tk::Region region = regionOrEnd(slot);
        tk::OffsetRgn(region, dx, dy);
        form.selectClip(region.rects());
    }
    const tk::ImageBox& picture = tk::Ref<frm_RGN_Picture>().pPicture(static_cast<int16_t>(slot));
    form.paintPicture(picture.picture(), x, y);
    form.selectClip(std::nullopt);
}

}  // namespace pakilo
