#include "region/picture_to_region.h"

#include "region/picture_holder.h"
#include "region/picture_scan.h"
#include "region/region_store.h"
#include "toolkit/toolkit.h"

namespace pakilo {

namespace {
const char kTooLarge[] = "画像サイズが大きすぎます。";

std::string fileNameOf(const std::string& path) {
    const size_t cut = path.find_last_of('\\');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}
}  // namespace

std::optional<tk::Region> SaveRGNData(const tk::Region& region, int32_t record) {
    RegionRecord* target = RecordOfSlot(kFirstPictureSlot + record);
    if (target == nullptr) return std::nullopt;
    // Stored into a scratch record first, so a refused region leaves the record as it was.
    static RegionRecord scratch;
    scratch.bytes = target->bytes;
    switch (StoreRegion(region, scratch)) {
        case StoreResult::Stored:
            break;
        case StoreResult::TooLarge:
            tk::MsgBox(kTooLarge);
            return std::nullopt;
        case StoreResult::Failed:
            return std::nullopt;
    }
    target->bytes = scratch.bytes;
    return tk::ExtCreateRegion(target->dataSize(), target->bytes.data());
}

int32_t MakeRGNData(const std::string& path, int32_t slot) {
    frm_RGN_Picture& holder = tk::Ref<frm_RGN_Picture>();
    if (slot < kFirstPictureSlot) slot = NextRGNIndex();
    LoadRGNPicture(slot);
    SetSlotReady(slot, false);

    auto dropSlot = [&holder, slot] {
        if (slot <= 32767) holder.pPicture.unload(static_cast<int16_t>(slot));
        SetSlotReady(slot, false);
    };

    tk::Picture picture;
    const tk::Status loaded = tk::LoadPicture(path, holder.pWPicture.backColor(), picture);
    if (!loaded.ok || !picture || picture->isIcon()) {
        dropSlot();
        tk::MsgBox("画像を読み込めません: " + fileNameOf(path) + "\n" +
                   (loaded.ok ? std::string("not a BMP, GIF or JPEG picture") : loaded.reason));
        return slot;
    }
    holder.pWPicture.setPicture(picture);
    const auto element = static_cast<int16_t>(slot);
    if (holder.pPicture.exists(element)) holder.pPicture(element).setPicture(picture);

    // One yield per row keeps the progress window and the rest of the desktop alive.
    const tk::Region region = ScanPictureRegion(picture->image, [] { tk::DoEvents(); });

    // A reload that ran during the yields may have taken this slot away, or given it to
    // another picture.
    auto& pictures = tk::Ref<frm_RGN_Picture>().pPicture;
    if (!pictures.exists(element) || pictures(element).picture() != picture) return slot;
    if (!SaveRGNData(region, slot - kFirstPictureSlot)) {
        dropSlot();
        return slot;
    }
    SetSlotReady(slot, true);
    return slot;
}

}  // namespace pakilo
