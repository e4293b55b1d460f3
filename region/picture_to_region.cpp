#include "region/picture_to_region.h"

#include <algorithm>
#include <cstring>

#include "region/picture_holder.h"
#include "region/picture_scan.h"
#include "region/region_store.h"
#include "toolkit/file_guard.h"
#include "toolkit/picture.h"
#include "toolkit/toolkit.h"

namespace pakilo {

namespace {
const char kTooLarge[] = "画像サイズが大きすぎます。";

// Makes `to` equal to `from`, writing only the parts where they differ: a record's bytes past
// its rectangles stay the zero pages the system lent for them, not memory of the program.
void CopyChanged(const RegionRecord& from, RegionRecord& to) {
    constexpr size_t kPart = 4096;
    for (size_t at = 0; at < RegionRecord::kSize; at += kPart) {
        const size_t n = std::min(kPart, size_t{RegionRecord::kSize} - at);
        if (std::memcmp(from.bytes.data() + at, to.bytes.data() + at, n) != 0)
            std::memcpy(to.bytes.data() + at, from.bytes.data() + at, n);
    }
}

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
    CopyChanged(*target, scratch);
    switch (StoreRegion(region, scratch)) {
        case StoreResult::Stored:
            break;
        case StoreResult::TooLarge:
            tk::MsgBox(kTooLarge);
            return std::nullopt;
        case StoreResult::Failed:
            return std::nullopt;
    }
    CopyChanged(scratch, *target);
    return tk::ExtCreateRegion(target->dataSize(), target->bytes.data());
}

int32_t MakeRGNData(const std::string& path, int32_t slot) {
    PictureLoad load;
    load.budgetLeft = UINT64_MAX;
    load.reportEmptyOutline = false;
    slot = MakeRGNData(path, slot, load);
    for (const PictureLoad::Refused& r : load.refused) {
        tk::MsgBox(r.reason == kTooLarge ? r.reason
                                         : "画像を読み込めません: " + r.name + "\n" + r.reason);
    }
    return slot;
}

int32_t MakeRGNData(const std::string& path, int32_t slot, PictureLoad& load) {
    frm_RGN_Picture& holder = tk::Ref<frm_RGN_Picture>();
    if (slot < kFirstPictureSlot) slot = NextRGNIndex();
    LoadRGNPicture(slot);
    SetSlotReady(slot, false);

    auto refuse = [&holder, &load, &path, slot](std::string reason) {
        if (slot <= 32767) holder.pPicture.unload(static_cast<int16_t>(slot));
        SetSlotReady(slot, false);
        load.refused.push_back({fileNameOf(path), std::move(reason)});
        return slot;
    };

    // Refused before a byte is read: a FIFO or device would block or never end, and a file
    // larger than any picture the decoders accept would only cost time and memory.
    if (tk::Status plain = tk::CheckPlainFile(path, tk::PictureFileLimit(path)); !plain.ok) {
        return refuse(plain.reason);
    }
    tk::Picture picture;
    const tk::Status loaded = tk::LoadPicture(path, tk::kTransparentKey, picture);
    if (!loaded.ok || !picture || picture->isIcon()) {
        return refuse(loaded.ok ? tk::PictureFaultText(tk::PictureFault::NotAPicture)
                                : loaded.reason);
    }
    const uint64_t bytes = static_cast<uint64_t>(picture->image.width) *
                           static_cast<uint64_t>(picture->image.height) * sizeof(tk::Pixel);
    if (bytes > load.budgetLeft) {
        ++load.overBudget;
        refuse("画像のメモリの上限（" + std::to_string(kPictureMemoryBudget >> 20) +
               " MB）を超えるため読み込みません。");
        load.refused.back().overBudget = true;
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
    RegionRecord* target = RecordOfSlot(slot);
    if (target == nullptr) return refuse("画像が多すぎます。");
    static RegionRecord scratch;
    CopyChanged(*target, scratch);
    switch (StoreRegion(region, scratch)) {
        case StoreResult::Stored:
            break;
        case StoreResult::TooLarge:
            return refuse(kTooLarge);
        case StoreResult::Failed:
            return refuse("輪郭を領域データにできません。");
    }
    CopyChanged(scratch, *target);
    load.budgetLeft -= bytes;
    SetSlotReady(slot, true);
    // Such a frame is stored, but never shown: the display keeps a shape with something to
    // click in its place (DisplayableSlot).
    if (load.reportEmptyOutline && region.rects().empty()) {
        load.refused.push_back(
            {fileNameOf(path), "すべての点が透明色（左上の点の色）で、形がありません。"});
    }
    return slot;
}

}  // namespace pakilo
