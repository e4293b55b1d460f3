// The runtime's number rules: reading a leading number from a text, the number test,
// integer conversions that round halves to even, and numbers turned into text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tk {

// The leading number of a text. Blanks (space, tab, CR, LF) are skipped anywhere, then an
// optional sign, decimal digits with at most one ".", and an optional exponent (E, e, D or d,
// optional sign, digits) are read; reading stops at the first character that cannot continue
// the number, and a text without one gives 0. "&H" reads hexadecimal and "&O" (or "&" alone)
// octal digits; up to 4 hex digits form a 16-bit and up to 8 a 32-bit signed value, as the
// classic runtime does ("&HFFFF" is -1). Never fails: an exponent too large gives infinity.
double Val(std::string_view text);

// True when the whole text, with blanks allowed around it, is one number: optional sign,
// digits with at most one ".", at least one digit, optional exponent with digits; or an
// "&H" / "&O" literal with at least one digit.
bool IsNumeric(std::string_view text);

// Rounds to the nearest integer, a half going to the even neighbour. NaN and infinities
// come back unchanged.
double RoundHalfEven(double v);

// Conversions to 16- and 32-bit integers as the runtime does them: halves to even; nullopt
// when the rounded value does not fit or v is NaN.
std::optional<int16_t> CInt(double v);
std::optional<int32_t> CLng(double v);

// As CLng, but a value out of range gives the nearest bound and NaN gives 0.
int32_t CLngSaturate(double v);

// The nearest single-precision value; beyond the single range it gives +-FLT_MAX, NaN gives 0.
float CSngSaturate(double v);

// A number as text, without a leading space: at most 7 (single) or 15 (double) significant
// digits, "." only when there is a fraction, and the exponent form "1E+20" / "1E-05" when the
// decimal exponent is 7 (15) or more, or below -4.
std::string StrSingle(float v);
std::string StrDouble(double v);

}  // namespace tk
