// Turning a picture file into a picture slot.
#pragma once

#include <cstdint>
#include <memory>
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

// A picture file read and decoded for a slot, before it takes one: its pixels, or the reason
// it cannot be used, in the user's words.
struct DecodedPicture {
    tk::Status status;
    tk::Image image;
};

// The file checks and the decoding of MakeRGNData, which touch nothing but the file and
// the result: safe on any thread.
DecodedPicture DecodeForSlot(const std::string& path);

// MakeRGNData for a picture already decoded (by DecodeForSlot, here or on a worker thread):
// the same slot, outline, refusals and yields as from the file.
int32_t MakeRGNData(const std::string& path, int32_t slot, PictureLoad& load,
                    DecodedPicture decoded);

// The pictures of a set decoded ahead of their slots, on worker threads, and handed out in
// the set's order: the slots, their outlines and every message come out as from one
// picture after the other, only sooner. The decoders' pixels in flight stay within the
// memory the set may still take (a picture waits for its turn when they would not); the
// picture whose turn it is always decodes, as it would alone. With no worker threads (the
// builds without them) each picture is decoded when it is taken.
class PictureDecodeAhead {
  public:
    // `workers` 0 decodes on the caller's thread; DefaultWorkers() is what the mascot uses.
    PictureDecodeAhead(std::vector<std::string> paths, uint64_t budgetLeft, unsigned workers);
    ~PictureDecodeAhead();  // stops the workers between pictures and waits for them
    PictureDecodeAhead(const PictureDecodeAhead&) = delete;
    PictureDecodeAhead& operator=(const PictureDecodeAhead&) = delete;

    // Picture `index` of the paths, waiting until it is decoded. Taken in order, each once;
    // after each, settled() says what its slot kept.
    DecodedPicture take(size_t index);
    // The pixel bytes the slot of the picture just taken keeps (0 when it was refused).
    void settled(uint64_t keptBytes);

    static unsigned DefaultWorkers();
    // The workers for a set of these pictures: none for a small set, DefaultWorkers() else.
    static unsigned WorkersFor(const std::vector<std::string>& paths);

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// Stores a region in record `record` (0..kPictureSlots - 1) and returns the region rebuilt from it,
// or nothing when it was not stored ("画像サイズが大きすぎます。" when it is too large).
std::optional<tk::Region> SaveRGNData(const tk::Region& region, int32_t record);

}  // namespace pakilo
