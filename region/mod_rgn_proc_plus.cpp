/*
 * Puts a picture slot on a form: the form takes the picture's size, the slot's stored outline as
 * its window shape and, when asked, the picture's pixels. SetRGNPicture swaps an unusable slot for
 * a displayable one first, then lets its flags choose among these steps. Shaping and painting each
 * rebuild the region from the slot's record, and a record that does not rebuild leads to a message
 * and tk::End.
 */
#include "region/mod_rgn_proc_plus.h"

#include "region/frm_rgn_picture.h"
#include "region/mod_rgn_data.h"

namespace pakilo {

int32_t DisplayableSlot(int32_t slot) {
    if (slot == 0) return 0;
    auto& pictures = tk::Ref<frm_RGN_Picture>().pPicture;
    // The range test comes first because the cast to int16_t would wrap: 66536 would turn into
    // 1000 and pass for a real element.
    auto usable = [&pictures](int32_t s) {
        return s >= 1000 && s <= 1050 && pictures.exists(static_cast<int16_t>(s)) && SlotReady(s);
    };
    if (usable(slot)) return slot;
    if (usable(1000)) return 1000;
    return 0;
}

void ShowRGNPicture(int32_t slot, tk::Form& form, bool paint) {
    SetRGNPicture(slot, form, paint ? 7 : 3, 0, 0, false);
}

void SetRGNPicture(int32_t slot, tk::Form& form, int32_t flags, float x, float y, bool combine) {
    // -1 marks the records as set up, so later calls skip InitRGNData.
    if (RGNDataInitFlag != -1) {
        InitRGNData();
        RGNDataInitFlag = -1;
    }
    slot = DisplayableSlot(slot);
    if (!form.autoRedraw()) form.setAutoRedraw(true);
    if ((flags & kSlotSize) != 0) SetRGNSize(slot, form);
    if ((flags & kSlotOutline) != 0) SetRGNWindow(slot, form, x, y, combine);
    form.cls();
    if ((flags & kSlotPaint) != 0) PaintRGNPicture(slot, form, x, y);
}

void SetRGNSize(int32_t slot, tk::Form& form) {
    if (slot == 0) {
        form.setHeight(480);
        form.setWidth(480);
    } else if (slot >= 1000) {
        const tk::ImageBox& picture = tk::Ref<frm_RGN_Picture>().pPicture(static_cast<int16_t>(slot));
        form.setHeight(picture.height());
        form.setWidth(picture.width());
    }
}

void SetRGNWindow(int32_t slot, tk::Form& form, float x, float y, bool combine) {
    tk::Region region = MakeRGNFromData(slot, x, y);
    // The new outline is added to the shape the form already has; without a shape, it stands
    // alone.
    if (combine && form.windowRgn()) {
        const tk::Region current = tk::Region::unionOf(*form.windowRgn());
        region = tk::CombineOr(current, region);
    }
    if (!form.setWindowRgn(region.rects())) {
        tk::MsgBox("It failed in plastic surgery of a window.");
        tk::End();
    }
}

tk::Region MakeRGNFromData(int32_t slot, float x, float y) {
    const RegionRecord* record = RecordOfSlot(slot);
    std::optional<tk::Region> region;
    if (record != nullptr) region = tk::ExtCreateRegion(record->dataSize(), record->bytes.data());
    if (!region) {
        tk::MsgBox("It failed in reading of region data.");
        tk::End();
    }
    if (x != 0 || y != 0) tk::OffsetRgn(*region, tk::TwipsToPixelsX(x), tk::TwipsToPixelsY(y));
    return std::move(*region);
}

void PaintRGNPicture(int32_t slot, tk::Form& form, float x, float y) {
    tk::Region region = MakeRGNFromData(slot, 0, 0);
    tk::OffsetRgn(region, tk::TwipsToPixelsX(x), tk::TwipsToPixelsY(y));
    form.selectClip(region.rects());
    const tk::ImageBox& picture = tk::Ref<frm_RGN_Picture>().pPicture(static_cast<int16_t>(slot));
    form.paintPicture(picture.picture(), x, y);
    // Left in place, the clip would keep cutting later drawing on this form to this outline.
    form.selectClip(std::nullopt);
}

}  // namespace pakilo
