// The order a person reads numbered names in: "walk2" before "walk10".
#pragma once

#include <string_view>

namespace pakilo_check {

// Runs of digits compare by their value, everything else as the program's list order
// compares it (ASCII letters regardless of case); names equal that way fall back to the
// list order, so the order is total.
bool NaturalLess(std::string_view a, std::string_view b);

}  // namespace pakilo_check
