// The region store: region data of the built-in shape (slot 0) and of the loaded picture
// set (slots 1000 to 1050), each a record in the platform's RGNDATA layout, and the
// bookkeeping of the picture elements that go with the slots.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace pakilo {

// One stored region: a 32-byte RGNDATAHEADER and room for 2049 rectangles, little-endian.
struct RegionRecord {
    static constexpr uint32_t kSize = 32816;
    static constexpr uint32_t kHeaderSize = 32;
    static constexpr uint32_t kMaxRects = 2049;
    std::array<uint8_t, kSize> bytes{};

    [[nodiscard]] uint32_t field(size_t offset) const {
        return static_cast<uint32_t>(bytes[offset]) |
               static_cast<uint32_t>(bytes[offset + 1]) << 8 |
               static_cast<uint32_t>(bytes[offset + 2]) << 16 |
               static_cast<uint32_t>(bytes[offset + 3]) << 24;
    }
    [[nodiscard]] uint32_t dwSize() const { return field(0); }
    [[nodiscard]] uint32_t iType() const { return field(4); }
    [[nodiscard]] uint32_t nCount() const { return field(8); }
    [[nodiscard]] uint32_t nRgnSize() const { return field(12); }
    [[nodiscard]] int32_t bound(int i) const {
        return static_cast<int32_t>(field(16 + 4 * static_cast<size_t>(i)));
    }
    // The byte count handed to ExtCreateRegion, bounded by the record's capacity.
    [[nodiscard]] uint32_t dataSize() const {
        const uint64_t n = uint64_t{dwSize()} + nRgnSize();
        return n > kSize ? kSize : static_cast<uint32_t>(n);
    }
    [[nodiscard]] bool neverWritten() const;
};

struct RegionStore {
    RegionRecord BuiltInRGNData;
    std::array<RegionRecord, 51> PictureRGNData;
};

// Program-wide: zero at start, never resized.
extern RegionStore g_RegionStore;
extern int16_t RGNDataInitFlag;

// Writes the built-in shape into BuiltInRGNData.
void InitRGNData();
// The lowest element number from 1000 up that pPicture does not use.
int32_t NextRGNIndex();
// Makes sure pPicture has an element numbered slot.
void LoadRGNPicture(int32_t slot);
// Removes every pPicture element numbered 1000 or more; the records are kept.
void ClearRGNPictures();
// The record of a slot: slot 0 or 1000..1050; null for any other slot.
RegionRecord* RecordOfSlot(int32_t slot);

// Whether a slot's picture and record belong together: its picture is loaded and its
// record was stored for that picture. Only such slots are displayed.
bool SlotReady(int32_t slot);
void SetSlotReady(int32_t slot, bool ready);

// Program start: every record zero, the flag 0.
void ResetRegionStore();

}  // namespace pakilo
