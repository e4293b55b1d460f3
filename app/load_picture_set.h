// Loading a picture set into the picture slots, with its progress window.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "region/region_store.h"

namespace pakilo {

// The loop shared by start-up and LoadPictureSet: every picture named in `names` becomes
// a slot from kFirstPictureSlot up, in list order. `pathOf` makes a picture's path from
// its name. The names are the caller's at the call: nothing an event does during the
// load's yields changes which pictures it loads.
void LoadPictures(std::vector<std::string> names, bool showProgress,
                  const std::function<std::string(const std::string&)>& pathOf);

// Reloads the picture slots from another folder (full path, ending with "\") with the
// pictures `names` lists there. A folder without pictures is refused with a message and
// changes nothing.
void LoadPictureSet(const std::string& folder, const std::vector<std::string>& names, bool show);

// The store holds this many pictures; a larger set loads its first ones.
constexpr int kMaxPictures = kPictureSlots;

}  // namespace pakilo
