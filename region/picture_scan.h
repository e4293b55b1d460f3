// Turning a picture into its outline, and storing an outline in a record. Shared by the
// mascot's loading and by the picture-set checking tool.
#pragma once

#include <functional>

#include "region/region_store.h"
#include "toolkit/gdi_region.h"
#include "toolkit/region.h"
#include "toolkit/types.h"

namespace pakilo {

// The outline of a picture: every pixel whose colour differs from the top-left pixel's,
// scanned row by row into banded rectangles in one pass. `eachRow` runs before every
// row (the mascot yields to the message loop there).
tk::Region ScanPictureRegion(const tk::Image& picture, const std::function<void()>& eachRow = {});

enum class StoreResult { Stored, TooLarge, Failed };

// Stores a region's data in a record as the platform reports it, and replaces it with the
// data of the region rebuilt from the record. Nothing is stored when the region needs
// more than the record holds.
StoreResult StoreRegion(const tk::Region& region, RegionRecord& record);

}  // namespace pakilo
