// Loading a picture set into the picture slots, with its progress window.
#pragma once

#include <string>
#include <vector>

#include "region/region_store.h"

namespace pakilo {

// The loop shared by start-up and LoadPictureSet: every picture named in `names` becomes
// a slot from kFirstPictureSlot up, in list order. `folder` is the picture folder, ending
// with "\"; a name that is no plain file name, or whose path leads out of the folder through
// a link, is not loaded. The names are the caller's at the call: nothing an event does
// during the load's yields changes which pictures it loads. One message at the end lists
// the pictures that could not be used and why. Returns how many frames can be shown (an
// outline with something to click), or -1 when a newer load overtook this one.
int32_t LoadPictures(std::vector<std::string> names, bool showProgress, const std::string& folder);

// Reloads the picture slots from another folder (full path, ending with "\") with the
// pictures `names` lists there. A folder without pictures is refused with a message and
// changes nothing, and so is a folder none of whose pictures can be shown: the old set is
// put back. Returns whether the new set is in place.
bool LoadPictureSet(const std::string& folder, const std::vector<std::string>& names, bool show);

// The store holds this many pictures; a larger set loads its first ones.
constexpr int kMaxPictures = kPictureSlots;

}  // namespace pakilo
