// The region store: region data of the built-in shape (slot 0) and of the loaded picture
// set (slots 1000 to 1050), each a record in the platform's RGNDATA layout, and the
// bookkeeping of the picture elements that go with the slots. The store itself is part of
// the region state (region/region_state.h).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace pakilo {

// The slot numbers. Slot 0 is the built-in shape; the k-th picture of the loaded set is
// slot kFirstPictureSlot + k, and the store has room for kPictureSlots of them, which is
// also the most pictures a set loads.
inline constexpr int32_t kBuiltInSlot = 0;
inline constexpr int32_t kFirstPictureSlot = 1000;
inline constexpr int32_t kPictureSlots = 51;
inline constexpr int32_t kLastPictureSlot = kFirstPictureSlot + kPictureSlots - 1;
static_assert(kLastPictureSlot == 1050);

// The decoded pictures of one set share this much memory, which the 32-bit build can give
// them beside everything else: 51 pictures of 1024 x 1024 fit, four of 4096 x 4096.
inline constexpr uint64_t kPictureMemoryBudget = 256ull * 1024 * 1024;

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

// The picture slots' records. All 51 are 1.6 MB, of which a set of a few pictures writes a
// few: they live in zeroed memory fresh from the system (calloc), so the pages of records
// never written are never the process's. A RegionRecord is an aggregate of bytes, which such
// memory holds as all zero from the start.
class RecordSlots {
  public:
    RecordSlots();
    ~RecordSlots();
    RecordSlots(const RecordSlots&) = delete;
    RecordSlots& operator=(const RecordSlots&) = delete;

    RegionRecord& operator[](size_t i) { return records_[i]; }
    const RegionRecord& operator[](size_t i) const { return records_[i]; }
    RegionRecord* begin() { return records_; }
    RegionRecord* end() { return records_ + kPictureSlots; }
    [[nodiscard]] const RegionRecord* begin() const { return records_; }
    [[nodiscard]] const RegionRecord* end() const { return records_ + kPictureSlots; }
    [[nodiscard]] static constexpr size_t size() { return kPictureSlots; }

  private:
    RegionRecord* records_;
};

struct RegionStore {
    RegionRecord BuiltInRGNData;
    RecordSlots PictureRGNData;
};

// Writes the built-in shape into BuiltInRGNData.
void InitRGNData();
// The lowest element number from kFirstPictureSlot up that pPicture does not use.
int32_t NextRGNIndex();
// Makes sure pPicture has an element numbered slot.
void LoadRGNPicture(int32_t slot);
// Removes every pPicture element numbered kFirstPictureSlot or more; the records are kept.
void ClearRGNPictures();
// The record of a slot: kBuiltInSlot or kFirstPictureSlot..kLastPictureSlot; null for any
// other slot.
RegionRecord* RecordOfSlot(int32_t slot);

// Whether a slot's picture and record belong together: its picture is loaded and its
// record was stored for that picture. Only such slots are displayed.
bool SlotReady(int32_t slot);
void SetSlotReady(int32_t slot, bool ready);

}  // namespace pakilo
