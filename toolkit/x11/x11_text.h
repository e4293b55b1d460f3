// Window title encodings found on X desktops, turned into the program's UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace tk::x11 {

// ISO 8859-1 bytes (the STRING property type) as UTF-8.
std::string latin1ToUtf8(std::string_view bytes);

// Valid UTF-8 unchanged; every byte that does not start or continue a valid sequence becomes
// U+FFFD, so that a title from a careless client never breaks the program's text handling.
std::string sanitizeUtf8(std::string_view bytes);

// COMPOUND_TEXT (ISO 2022 with the X designations) as UTF-8: ASCII and the ISO 8859 sets, the
// JIS X 0201/0208, GB 2312 and KS C 5601 sets, and UTF-8 segments. A character of a set that
// cannot be converted becomes U+FFFD.
std::string compoundTextToUtf8(std::string_view bytes);

}  // namespace tk::x11
