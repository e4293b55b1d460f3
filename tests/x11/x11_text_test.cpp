// Title decoding: the property encodings X clients write, turned into UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/x11/x11_text.h"

namespace {

using tk::x11::compoundTextToUtf8;
using tk::x11::latin1ToUtf8;
using tk::x11::sanitizeUtf8;

// Built from bytes so that expected strings can join one mark for each replacement they count.
const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD

// Each byte is the code point of the same number, so E9 becomes the two bytes C3 A9.
TEST(X11Text, Latin1BecomesUtf8) {
    EXPECT_EQ(latin1ToUtf8("Caf\xE9 \xA0\xFF"), "Café \u00A0ÿ");
    EXPECT_EQ(latin1ToUtf8(""), "");
}

// Shared by both suites below; the name becomes the test's suffix, so it must be unique within a
// suite and hold only letters, digits and underscores.
struct Case {
    const char* name;
    std::string in;
    std::string out;
};

class SanitizeUtf8 : public testing::TestWithParam<Case> {};

TEST_P(SanitizeUtf8, Cases) {
    EXPECT_EQ(sanitizeUtf8(GetParam().in), GetParam().out);
}

// Invalid input costs one mark for each byte, not one for each sequence: the surrogate ED A0 80
// gives three, the cut E6 97 two. Literals are split after an escape such as \xFF because a
// following "b" would be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    X11Text, SanitizeUtf8,
    testing::Values(Case{"valid", "日本語 abc \U0001F600", "日本語 abc \U0001F600"},
                    Case{"stray_byte",
                         "a\xFF"
                         "b",
                         "a" + kBad + "b"},
                    Case{"overlong", "\xC0\x80", kBad + kBad},
                    Case{"surrogate", "\xED\xA0\x80", kBad + kBad + kBad},
                    Case{"cut_at_end", "x\xE6\x97", "x" + kBad + kBad},
                    Case{"beyond_unicode", "\xF4\x90\x80\x80", kBad + kBad + kBad + kBad}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

class CompoundText : public testing::TestWithParam<Case> {};

TEST_P(CompoundText, Cases) {
    EXPECT_EQ(compoundTextToUtf8(GetParam().in), GetParam().out);
}

// The two JIS X 0208 cases spell the same text: C6 FC without the high bits is 46 7C. Here a bad
// pair costs a single mark, and decoding goes on behind it. In the extended segment, 80 8D encodes
// the length (0x80 - 128) * 128 + (0x8D - 128) = 13: eleven bytes of charset name, the 02 and one
// byte of text. The "!" therefore lies outside the segment and is read as ASCII again.
INSTANTIATE_TEST_SUITE_P(
    X11Text, CompoundText,
    testing::Values(Case{"ascii", "plain title", "plain title"},
                    // The initial right half is Latin-1, without any designation.
                    Case{"latin1_right_half", "Caf\xE9", "Café"},
                    Case{"jisx0208_in_gr", "\x1B$)B\xC6\xFC\xCB\xDC", "日本"},
                    Case{"jisx0208_in_gl", "\x1B$(B\x46\x7C\x4B\x5C\x1B(B!", "日本!"},
                    Case{"katakana_in_gr", "\x1B)I\xB1\xDD", "ｱﾝ"},
                    Case{"jis_roman",
                         "\x1B(J\x5C\x7E"
                         "a",
                         "¥‾a"},
                    Case{"mixed_sets", "A\x1B$)B\xA4\xA2\x1B-A\xE9", "Aあé"},
                    Case{"greek", "\x1B-F\xE1\xE2", "αβ"}, Case{"cyrillic", "\x1B-L\xB0", "А"},
                    Case{"utf8_segment", "\x1B%G\xE2\x82\xAC\x1B%@x", "€x"},
                    Case{"utf8_segment_unterminated", "\x1B%G\xE2\x82\xAC", "€"},
                    Case{"extended_segment",
                         std::string("\x1B%/1\x80\x8DISO-8859-15\x02\xA4", 19) + "!", "€!"},
                    Case{"unknown_double_byte_set", "\x1B$)D\xB0\xA1z", kBad + "z"},
                    Case{"unassigned_jis_code", "\x1B$)B\xA9\xA1\xA4\xA2", kBad + "あ"},
                    Case{"cut_double_byte", "\x1B$)B\xC6", kBad},
                    Case{"controls_dropped",
                         "a\x01"
                         "b\tc\nd\x7F",
                         "ab\tc\nd"},
                    Case{"direction_sequences",
                         "\x9B"
                         "1]ab\x9B]",
                         "ab"},
                    Case{"unknown_escape_skipped", "\x1B#4x", "x"}),
    [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
