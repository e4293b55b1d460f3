// Loading a picture set into the picture slots, with its progress window.
#pragma once

#include <functional>
#include <string>

namespace pakilo {

// The loop shared by start-up and LoadPictureSet: every picture that Form1's File1 lists
// becomes a slot from 1000 up, in list order. `pathOf` makes a picture's path from its name.
void LoadPictures(bool showProgress, const std::function<std::string(const std::string&)>& pathOf);

// Reloads the picture slots from another folder (full path, ending with "\"). A folder
// without pictures is refused with a message and changes nothing.
void LoadPictureSet(const std::string& folder, bool show);

// The store holds this many pictures; a larger set loads its first ones.
constexpr int kMaxPictures = 51;

}  // namespace pakilo
