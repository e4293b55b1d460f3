// The region store and the built-in shape.
#include "region/region_store.h"

#include <algorithm>
#include <cstdlib>
#include <new>
#include <type_traits>

#include "region/picture_holder.h"
#include "region/region_state.h"
#include "toolkit/toolkit.h"

namespace pakilo {

namespace {
// Not owned. The newest RegionState puts itself here, and only that state's destructor clears it,
// so destroying an older state leaves the current one in place.
RegionState* g_currentRegions = nullptr;

// The right edge is exclusive: {1, 6, 9} covers pixels 6 to 8 of row 1 and is stored as the
// rectangle 6, 1, 9, 2 (left, top, right, bottom).
struct Run {
    int32_t top, left, right;
};

// The built-in shape, one-pixel-high rectangles ordered by top, then left. No two
// neighbouring rows have the same runs, so the list is already banded.
constexpr Run kBuiltInShape[] = {
    {1, 6, 9},    {1, 19, 21},  {2, 5, 8},    {2, 19, 23},  {2, 24, 28},  {3, 5, 7},
    {3, 19, 22},  {3, 24, 27},  {4, 4, 16},   {4, 19, 21},  {4, 24, 26},  {5, 4, 6},
    {5, 7, 10},   {5, 14, 17},  {5, 18, 21},  {5, 24, 26},  {6, 3, 6},    {6, 7, 10},
    {6, 14, 16},  {6, 18, 21},  {6, 23, 25},  {7, 2, 13},   {7, 14, 16},  {7, 18, 20},
    {7, 23, 25},  {7, 27, 31},  {8, 2, 16},   {8, 17, 32},  {9, 1, 3},    {9, 4, 16},
    {9, 17, 21},  {9, 23, 26},  {10, 4, 9},   {10, 10, 21}, {10, 23, 26}, {11, 4, 9},
    {11, 10, 12}, {11, 13, 21}, {11, 23, 26}, {12, 5, 8},   {12, 13, 17}, {12, 18, 21},
    {12, 23, 26}, {12, 27, 29}, {13, 4, 7},   {13, 10, 17}, {13, 18, 21}, {13, 23, 30},
    {14, 3, 8},   {14, 11, 16}, {14, 18, 31}, {15, 1, 7},   {15, 13, 15}, {15, 18, 21},
    {15, 23, 26}, {16, 4, 16},  {16, 18, 21}, {16, 23, 26}, {17, 3, 6},   {17, 7, 10},
    {17, 14, 17}, {17, 18, 21}, {17, 23, 26}, {18, 3, 5},   {18, 7, 10},  {18, 14, 16},
    {18, 18, 21}, {18, 23, 26}, {18, 27, 30}, {19, 2, 6},   {19, 7, 13},  {19, 14, 16},
    {19, 18, 31}, {20, 1, 6},   {20, 7, 13},  {20, 14, 16}, {20, 18, 21}, {20, 23, 26},
    {21, 3, 6},   {21, 7, 13},  {21, 14, 16}, {21, 18, 21}, {21, 23, 26}, {22, 3, 13},
    {22, 14, 16}, {22, 18, 21}, {22, 23, 26}, {23, 3, 6},   {23, 7, 9},   {23, 10, 16},
    {23, 18, 21}, {23, 23, 26}, {24, 3, 6},   {24, 7, 9},   {24, 10, 12}, {24, 13, 16},
    {24, 18, 21}, {24, 23, 26}, {25, 6, 9},   {25, 13, 16}, {25, 18, 21}, {25, 23, 26},
    {25, 28, 31}, {26, 6, 8},   {26, 9, 11},  {26, 13, 15}, {26, 18, 32}, {27, 5, 7},
    {27, 10, 15}, {27, 18, 21}, {28, 4, 6},   {28, 11, 14}, {28, 18, 21}, {29, 3, 5},
    {29, 18, 20}, {30, 2, 4},
};
// InitRGNData writes 116 into the header as a literal, so a changed table must fail here until
// that number is changed too.
static_assert(std::size(kBuiltInShape) == 116);

// Lowest byte first, the order RegionRecord::field reads back: 1856 (0x740) is stored as 40 07 00
// 00. The caller keeps offset + 3 inside the record.
void put32(RegionRecord& r, size_t offset, uint32_t v) {
    r.bytes[offset] = static_cast<uint8_t>(v);
    r.bytes[offset + 1] = static_cast<uint8_t>(v >> 8);
    r.bytes[offset + 2] = static_cast<uint8_t>(v >> 16);
    r.bytes[offset + 3] = static_cast<uint8_t>(v >> 24);
}

}  // namespace

RecordSlots::RecordSlots()
    : records_(static_cast<RegionRecord*>(std::calloc(kPictureSlots, sizeof(RegionRecord)))) {
    // No constructor or destructor runs on the records, so the type has to be usable straight from
    // zeroed memory and need nothing before free.
    static_assert(std::is_aggregate_v<RegionRecord> &&
                  std::is_trivially_destructible_v<RegionRecord>);
    if (records_ == nullptr) throw std::bad_alloc();
}

RecordSlots::~RecordSlots() {
    std::free(records_);
}

RegionState::RegionState() {
    g_currentRegions = this;
}

RegionState::~RegionState() {
    if (g_currentRegions == this) g_currentRegions = nullptr;
}

RegionState& Regions() {
    // A region procedure outside any state's lifetime is a fault of its caller.
    if (g_currentRegions == nullptr) std::abort();
    return *g_currentRegions;
}

// Looks at the 32 header bytes alone. A filled header starts with its own size, 32, so it cannot
// be all zero.
bool RegionRecord::neverWritten() const {
    return std::all_of(bytes.begin(), bytes.begin() + kHeaderSize,
                       [](uint8_t b) { return b == 0; });
}

// Fills the header and then 116 rectangles of 16 bytes, ending at byte 32 + 1856 = 1888, which is
// also what dataSize() then gives. RGNDataInitFlag is left to the caller.
void InitRGNData() {
    RegionRecord& r = Regions().store.BuiltInRGNData;
    put32(r, 0, 32);
    put32(r, 4, 1);
    put32(r, 8, 116);
    put32(r, 12, 116 * 16);
    // The bounds of the whole table: left 1, top 1, right 32, and bottom 31 because the last row
    // is 30. They are not computed, so they change by hand with the table.
    put32(r, 16, 1);
    put32(r, 20, 1);
    put32(r, 24, 32);
    put32(r, 28, 31);
    size_t at = RegionRecord::kHeaderSize;
    for (const Run& run : kBuiltInShape) {
        put32(r, at, static_cast<uint32_t>(run.left));
        put32(r, at + 4, static_cast<uint32_t>(run.top));
        put32(r, at + 8, static_cast<uint32_t>(run.right));
        put32(r, at + 12, static_cast<uint32_t>(run.top + 1));
        at += 16;
    }
}

// Walks the element numbers, counting on indices() being in ascending order, and stops at the
// first gap: 1000, 1001, 1003 gives 1002. With nothing from 1000 up it gives 1000. There is no
// upper limit: a full set, 1000 to 1050, gives 1051, for which RecordOfSlot returns null.
int32_t NextRGNIndex() {
    auto& pictures = tk::Ref<frm_RGN_Picture>().pPicture;
    int32_t expected = kFirstPictureSlot;
    bool any = false;
    int32_t last = 0;
    for (int16_t e : pictures.indices()) {
        any = true;
        last = e;
        if (e < kFirstPictureSlot) continue;
        if (e != expected) {
            last = expected - 1;
            break;
        }
        ++expected;
    }
    if (!any || last < kFirstPictureSlot) return kFirstPictureSlot;
    return last + 1;
}

void LoadRGNPicture(int32_t slot) {
    auto& pictures = tk::Ref<frm_RGN_Picture>().pPicture;
    // Checked before the cast, which would otherwise wrap: 66536 would become element 1000.
    if (slot < 0 || slot > 32767) return;
    const auto index = static_cast<int16_t>(slot);
    if (pictures.exists(index)) return;
    pictures.load(index);
}

void ClearRGNPictures() {
    auto& pictures = tk::Ref<frm_RGN_Picture>().pPicture;
    for (int16_t e : pictures.indices()) {
        if (e >= kFirstPictureSlot) {
            pictures.unload(e);
            // The record still holds the old region, so the flag must drop with the picture;
            // otherwise DisplayableSlot would rely on the flag of a slot whose picture is gone.
            // Numbers above 1050 are ignored by SetSlotReady.
            SetSlotReady(e, false);
        }
    }
}

namespace {
bool isPictureSlot(int32_t slot) {
    return slot >= kFirstPictureSlot && slot <= kLastPictureSlot;
}
// Valid only after isPictureSlot: 1000 gives 0 and 1050 gives 50, while a smaller slot would wrap
// to a huge index.
size_t pictureIndex(int32_t slot) {
    return static_cast<size_t>(slot - kFirstPictureSlot);
}
}  // namespace

bool SlotReady(int32_t slot) {
    // True even before InitRGNData has run, so the answer says nothing about the built-in record's
    // contents.
    if (slot == kBuiltInSlot) return true;
    if (!isPictureSlot(slot)) return false;
    return Regions().slotReady[pictureIndex(slot)];
}

void SetSlotReady(int32_t slot, bool ready) {
    if (isPictureSlot(slot)) Regions().slotReady[pictureIndex(slot)] = ready;
}

// The pointer leads into the current state and is good only as long as that state lives.
RegionRecord* RecordOfSlot(int32_t slot) {
    if (slot == kBuiltInSlot) return &Regions().store.BuiltInRGNData;
    if (isPictureSlot(slot)) return &Regions().store.PictureRGNData[pictureIndex(slot)];
    return nullptr;
}

}  // namespace pakilo
