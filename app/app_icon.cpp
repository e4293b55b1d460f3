/*
 * Makes the picture from the embedded icon bytes on the first call and returns that stored picture
 * afterwards.
 */
#include <vector>

#include "app/program.h"
#include "resources/resources.h"

namespace pakilo {

tk::Picture AppIcon() {
    static const tk::Picture icon = [] {
        const std::span<const uint8_t> ico = AppIconIco();
        return tk::MakeIconPicture(std::vector<uint8_t>(ico.begin(), ico.end()));
    }();
    return icon;
}

}  // namespace pakilo
