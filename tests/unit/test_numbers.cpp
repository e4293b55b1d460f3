/*
 * Pins down how text becomes a number, how a number is narrowed, and how it becomes text again,
 * along with a repeatable random sequence. Val turns text into a double, and CLngSaturate or
 * CSngSaturate then fits that double into a setting's type; the settings table checks this path as
 * a whole. Narrowing comes in two kinds: CInt and CLng give no value when the number does not fit,
 * while the saturating forms take the nearest bound. StrSingle and StrDouble lead back to text.
 * The tests share no state, and each random test makes its own generators.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "toolkit/numbers.h"
#include "toolkit/random.h"

namespace {

// One text and the double it must give. The comparison is exact, so the value has to be the very
// double the reader returns, not one close to it.
struct ValCase {
    const char* text;
    double value;
};

TEST(Val, ReadsTheLeadingNumber) {
    // Blanks are skipped even between digits, so "5 0" is 50, and an exponent without digits is
    // dropped, so "1e+" is 1. Hex values that fit 16 bits are signed: &HFFFF is -1, but &H10000 is
    // 65536. A bare "&" means octal like "&O", so "&17" is 15, and "&O9" has no valid digit and
    // gives 0.
    const ValCase cases[] = {
        {"50", 50},         {"", 0},        {"   ", 0},         {"12abc", 12},
        {"abc", 0},         {"5 0", 50},    {"-3", -3},         {"2.5", 2.5},
        {"3.5", 3.5},       {"1e3", 1000},  {"1E3", 1000},      {"1d3", 1000},
        {"1D-2", 0.01},     {"1e", 1},      {"1e+", 1},         {"2e-x", 2},
        {"+7", 7},          {"-.5", -0.5},  {".5.5", 0.5},      {"1.2.3", 1.2},
        {"--5", 0},         {"- 5", -5},    {"\t1\r\n2", 12},   {" 1 e 2", 100},
        {"12%", 12},        {"1,5", 1},     {"0x10", 0},        {"&H10", 16},
        {"&hff", 255},      {"&HFFFF", -1}, {"&H8000", -32768}, {"&H10000", 65536},
        {"&HFFFFFFFF", -1}, {"&O17", 15},   {"&17", 15},        {"&H", 0},
        {"&HZ", 0},         {"&O9", 0},     {"1e-400", 0},      {"-0", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(tk::Val(c.text), c.value) << '"' << c.text << '"';
}

// Whole numbers are read without the library's decimal reader up to 15 digits; on both sides
// of that the value is the nearest double, and a minus zero keeps its sign.
TEST(Val, WholeNumbersAroundFifteenDigits) {
    // 9007199254740993 is 2^53 + 1, which no double can hold; it lies halfway between two and goes
    // to the even one, ending in 992. The leading zeros make a text of over fifteen characters
    // whose value is still only 12.
    const ValCase cases[] = {
        {"999999999999999", 999999999999999.0},
        {"-999999999999999", -999999999999999.0},
        {"9007199254740993", 9007199254740992.0},
        {"99999999999999999999", 1e20},
        {"000000000000000000012", 12},
        {"123456789012345.", 123456789012345.0},
    };
    for (const auto& c : cases) EXPECT_EQ(tk::Val(c.text), c.value) << '"' << c.text << '"';
    // Minus zero equals zero in a comparison, so only the sign bit can show that the sign was
    // kept.
    EXPECT_TRUE(std::signbit(tk::Val("-0")));
    EXPECT_FALSE(std::signbit(tk::Val("0")));
}

TEST(Val, HugeExponentsGiveInfinityNotAFailure) {
    EXPECT_EQ(tk::Val("1e999"), std::numeric_limits<double>::infinity());
    // This exponent has too many digits for any built-in integer, so reading it must not overflow
    // on the way to infinity.
    EXPECT_EQ(tk::Val("-1e99999999999999999999"), -std::numeric_limits<double>::infinity());
    // A zero stays zero however large its exponent; only other values may run to infinity.
    EXPECT_EQ(tk::Val("0.000e999"), 0.0);
    // This is 1e-334, below the smallest double above zero, so it becomes 0.
    EXPECT_EQ(tk::Val("0.0001e-330"), 0.0);
}

// Stricter than Val: blanks may stand only at the ends, and nothing may be left over. "5 0" and
// "12abc" fail here although Val reads them as 50 and 12, and so does an exponent without digits.
TEST(IsNumeric, WholeTextMustBeOneNumber) {
    const std::pair<const char*, bool> cases[] = {
        {"12", true},   {"-3", true},     {"2.5", true},   {" 12 ", true},   {"1.", true},
        {"-.5", true},  {"1e3", true},    {"+1E-3", true}, {"&H1F", true},   {"\t7\t", true},
        {"", false},    {"-", false},     {".", false},    {"12abc", false}, {"1e", false},
        {"5 0", false}, {"1.2.3", false}, {"  ", false},   {"&H", false},    {"1e+", false},
        {"&O8", false}, {"e3", false},
    };
    for (const auto& [text, numeric] : cases) EXPECT_EQ(tk::IsNumeric(text), numeric) << text;
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    // The last value is 2^52 + 1, where doubles have no room left for a fraction. Adding 0.5 and
    // cutting down would turn it into the next even number, so it must come back untouched.
    const std::pair<double, double> cases[] = {
        {100.5, 100},
        {101.5, 102},
        {12.5, 12},
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {0.5, 0},
        {-0.5, 0},
        {1.4999, 1},
        {1.5001, 2},
        {-1.6, -2},
        {4503599627370497.0, 4503599627370497.0},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(tk::RoundHalfEven(in), out) << in;
}

// Rounding comes before the range check. That is why 32767.4 still fits although it exceeds the
// largest value, and 32767.5 does not.
TEST(CInt, RoundsAndRejectsWhatDoesNotFit) {
    EXPECT_EQ(tk::CInt(2.5), int16_t{2});
    EXPECT_EQ(tk::CInt(32767.4), int16_t{32767});
    EXPECT_EQ(tk::CInt(-32768.5), int16_t{-32768});  // rounds to the even -32768
    EXPECT_EQ(tk::CInt(32767.5), std::nullopt);      // rounds to 32768
    EXPECT_EQ(tk::CInt(-32769), std::nullopt);
    EXPECT_EQ(tk::CInt(std::nan("")), std::nullopt);
    EXPECT_EQ(tk::CInt(std::numeric_limits<double>::infinity()), std::nullopt);
}

TEST(CLng, RoundsAndRejectsWhatDoesNotFit) {
    EXPECT_EQ(tk::CLng(101.5), 102);
    EXPECT_EQ(tk::CLng(2147483647.4), 2147483647);
    // The halfway value goes to the even bound and so fits. The bound is written as a subtraction
    // because 2147483648 without its minus is too large for an int.
    EXPECT_EQ(tk::CLng(-2147483648.5), -2147483647 - 1);
    EXPECT_EQ(tk::CLng(2147483647.5), std::nullopt);
    EXPECT_EQ(tk::CLng(-2147483649.0), std::nullopt);
    EXPECT_EQ(tk::CLng(std::nan("")), std::nullopt);
}

TEST(CLngSaturate, OutOfRangeTakesTheNearestBound) {
    const int32_t max = std::numeric_limits<int32_t>::max();
    const int32_t min = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(tk::CLngSaturate(1e10), max);
    EXPECT_EQ(tk::CLngSaturate(2147483647.5), max);
    EXPECT_EQ(tk::CLngSaturate(-1e10), min);
    EXPECT_EQ(tk::CLngSaturate(-std::numeric_limits<double>::infinity()), min);
    EXPECT_EQ(tk::CLngSaturate(std::numeric_limits<double>::infinity()), max);
    // NaN is near neither bound, so it gets a fixed result of its own.
    EXPECT_EQ(tk::CLngSaturate(std::nan("")), 0);
    EXPECT_EQ(tk::CLngSaturate(-2147483648.4), min);
    EXPECT_EQ(tk::CLngSaturate(12.5), 12);
}

TEST(CSngSaturate, NearestSingleWithinRange) {
    EXPECT_EQ(tk::CSngSaturate(2.5), 2.5f);
    EXPECT_EQ(tk::CSngSaturate(0.1), 0.1f);
    // Too large values, and infinity too, end at the largest finite single, so the result is never
    // infinite.
    EXPECT_EQ(tk::CSngSaturate(1e39), FLT_MAX);
    EXPECT_EQ(tk::CSngSaturate(-1e300), -FLT_MAX);
    EXPECT_EQ(tk::CSngSaturate(std::numeric_limits<double>::infinity()), FLT_MAX);
    EXPECT_EQ(tk::CSngSaturate(std::nan("")), 0.0f);
}

// The INI value texts as the settings read them: integer fields and the single PATN.
TEST(SettingsValues, ValueTableForIntegerAndSingleFields) {
    // Both columns start from the same Val result, so they differ only in the narrowing: "2.5"
    // gives 2 and 2.5, and "99999999999" stops at the integer bound but fits a single.
    struct Row {
        const char* text;
        int32_t integer;
        float single;
    };
    const Row rows[] = {
        {"50", 50, 50.0f},
        {"", 0, 0.0f},
        {"   ", 0, 0.0f},
        {"12abc", 12, 12.0f},
        {"abc", 0, 0.0f},
        {"5 0", 50, 50.0f},
        {"-3", -3, -3.0f},
        {"2.5", 2, 2.5f},
        {"3.5", 4, 3.5f},
        {"1e3", 1000, 1000.0f},
        {"100.5", 100, 100.5f},
        {"101.5", 102, 101.5f},
        {"12.5", 12, 12.5f},
        {"99999999999", 2147483647, 99999999999.0f},
        {"-1e20", -2147483647 - 1, -1e20f},
        {"1e40", 2147483647, FLT_MAX},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(tk::CLngSaturate(tk::Val(r.text)), r.integer) << '"' << r.text << '"';
        EXPECT_EQ(tk::CSngSaturate(tk::Val(r.text)), r.single) << '"' << r.text << '"';
    }
}

TEST(StrSingle, TextOfASingle) {
    // At most seven significant digits are kept. 1234567 still fits and stays plain, while
    // 12345678 has eight and becomes 1.234568E+07. Small values stay plain down to 0.0001,
    // exponents have at least two digits, and minus zero loses its sign.
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {2.0f, "2"},
        {2.5f, "2.5"},
        {0.1f, "0.1"},
        {1e20f, "1E+20"},
        {-1.5f, "-1.5"},
        {1.0f / 3, "0.3333333"},
        {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"},
        {1e-5f, "1E-05"},
        {0.0001f, "0.0001"},
        {100.5f, "100.5"},
        {-120.0f, "-120"},
        {16777216.0f, "1.677722E+07"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(tk::StrSingle(v), text) << v;
}

TEST(StrDouble, TextOfADouble) {
    // The same form with fifteen digits: 123456789012345 just fits, while 1e15 needs sixteen and
    // takes an exponent.
    const std::pair<double, const char*> cases[] = {
        {1500, "1500"},
        {-120, "-120"},
        {1502.5, "1502.5"},
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E+15"},
        {-2.5e-7, "-2.5E-07"},
        {0, "0"},
    };
    for (const auto& [v, text] : cases) EXPECT_EQ(tk::StrDouble(v), text) << v;
}

// Whole numbers take a shorter road; they must read exactly as the general form does.
TEST(StrDouble, WholeNumbersReadAsTheGeneralForm) {
    // The values lie on both sides of the fifteen-digit limit, with both signs, so the short way
    // and the general one are each reached.
    for (double v : {1.0, -1.0, 9.0, 10.0, -15.0, 4095.0 * 15, -32768.0 * 15, 999999999999999.0,
                     -999999999999999.0, 1e15, -1e15, 9007199254740993.0, 1e300}) {
        char buf[64];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
        ASSERT_EQ(ec, std::errc()) << v;
        std::string general(buf, end);
        // The library writes a small "e" in exponents, where the toolkit's text has a capital one.
        for (char& c : general)
            if (c == 'e') c = 'E';
        EXPECT_EQ(tk::StrDouble(v), general) << v;
    }
}

// These values need no more than seven digits, so printing loses nothing and the cast finds the
// same single again.
TEST(StrSingle, RoundTripsThroughVal) {
    for (float v : {0.5f, 2.0f, 1.25f, -7.75f, 1e-3f, 123.456f})
        EXPECT_EQ(static_cast<float>(tk::Val(tk::StrSingle(v))), v) << v;
}

TEST(Random, StartsWithTheClassicSequence) {
    tk::Random r;
    // The first numbers an unseeded classic runtime hands out.
    const float expected[] = {0.7055475f, 0.533424f, 0.5795186f, 0.2895625f, 0.301948f};
    // The expected numbers are rounded to seven decimals at most, so a small difference is
    // allowed.
    for (float e : expected) EXPECT_NEAR(r.next(), e, 5e-7f);
}

TEST(Random, StaysInRangeAndRepeatsAfterReset) {
    tk::Random a;
    std::vector<float> first;
    for (int i = 0; i < 2000; ++i) {
        float v = a.next();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        first.push_back(v);
    }
    a.reset();
    // Exact equality is right here: after a reset the generator runs through the same states and
    // must give identical values.
    for (float v : first) ASSERT_EQ(a.next(), v);
}

TEST(Random, InjectedValuesComeFirstWithoutAdvancingTheGenerator) {
    tk::Random plain, scripted;
    scripted.inject({0.25f, 0.99f});
    EXPECT_EQ(scripted.next(), 0.25f);
    EXPECT_EQ(scripted.next(), 0.99f);
    // The untouched generator is at its first number, so equality shows that the two injected
    // values used up none of the sequence.
    EXPECT_EQ(scripted.next(), plain.next());
    scripted.inject({0.5f});
    // The injected 0.5 has not been handed out yet; a reset must discard it as well as return to
    // the start of the sequence.
    scripted.reset();
    tk::Random fresh;
    EXPECT_EQ(scripted.next(), fresh.next());
}

}  // namespace
