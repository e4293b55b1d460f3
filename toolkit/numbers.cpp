#include "toolkit/numbers.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tk {
namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isExponentMark(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The runtime reads &H and &O literals as the smallest signed integer type they fit in.
double radixValue(std::string_view digits, int radix) {
    uint64_t value = 0;
    bool huge = false;
    for (char c : digits) {
        int d = hexDigit(c);
        if (value > (std::numeric_limits<uint64_t>::max() >> 4)) huge = true;
        value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    }
    if (huge) return static_cast<double>(std::numeric_limits<uint64_t>::max());
    if (value <= 0xFFFFu) return static_cast<int16_t>(static_cast<uint16_t>(value));
    if (value <= 0xFFFFFFFFu) return static_cast<int32_t>(static_cast<uint32_t>(value));
    return static_cast<double>(value);
}

// Reads "&H..." / "&O..." / "&..." at the start of text (blanks already removed).
double readRadix(std::string_view text) {
    size_t i = 1;
    int radix = 8;
    if (i < text.size() && (text[i] == 'H' || text[i] == 'h')) {
        radix = 16;
        ++i;
    } else if (i < text.size() && (text[i] == 'O' || text[i] == 'o')) {
        ++i;
    }
    size_t start = i;
    while (i < text.size()) {
        int d = hexDigit(text[i]);
        if (d < 0 || d >= radix) break;
        ++i;
    }
    return radixValue(text.substr(start, i - start), radix);
}

struct DecimalParts {
    bool negative = false;
    std::string mantissa;  // digits with at most one "."
    int64_t exponent = 0;
    size_t end = 0;  // index just after the last character used
    bool hasDigits = false;
};

// Reads sign, mantissa and exponent from the start of text; stops where they end.
DecimalParts readDecimal(std::string_view text) {
    DecimalParts p;
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        p.negative = text[i] == '-';
        ++i;
    }
    bool point = false;
    while (i < text.size() && (isDigit(text[i]) || (text[i] == '.' && !point))) {
        point = point || text[i] == '.';
        p.hasDigits = p.hasDigits || isDigit(text[i]);
        p.mantissa.push_back(text[i]);
        ++i;
    }
    p.end = i;
    if (!p.hasDigits || i >= text.size() || !isExponentMark(text[i])) return p;
    size_t j = i + 1;
    bool negativeExponent = false;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
        negativeExponent = text[j] == '-';
        ++j;
    }
    if (j >= text.size() || !isDigit(text[j])) return p;
    int64_t e = 0;
    while (j < text.size() && isDigit(text[j])) {
        // Beyond this the value is infinite or zero anyway.
        if (e < 1000000) e = e * 10 + (text[j] - '0');
        ++j;
    }
    p.exponent = negativeExponent ? -e : e;
    p.end = j;
    return p;
}

double decimalValue(const DecimalParts& p) {
    if (!p.hasDigits) return 0.0;
    // A whole number of up to 15 digits (what the INI files hold) is exact in a double: worked
    // out here, the library's decimal reader (64 KB of its code) stays out of memory.
    if (p.exponent == 0 && p.mantissa.size() <= 15 && p.mantissa.find('.') == std::string::npos) {
        int64_t whole = 0;
        for (const char c : p.mantissa) whole = whole * 10 + (c - '0');
        const auto v = static_cast<double>(whole);
        return p.negative ? -v : v;
    }
    std::string s = p.mantissa;
    if (s.front() == '.') s.insert(s.begin(), '0');
    s += 'e';
    s += std::to_string(p.exponent);
    double v = 0.0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    (void)ptr;
    if (ec == std::errc::result_out_of_range) {
        // Decide between overflow and underflow from where the first significant digit is.
        int64_t magnitude = p.exponent;
        size_t point = p.mantissa.find('.');
        size_t intDigits = point == std::string::npos ? p.mantissa.size() : point;
        size_t first = p.mantissa.find_first_of("123456789");
        if (first == std::string::npos) {
            v = 0.0;
        } else {
            magnitude += first < intDigits ? static_cast<int64_t>(intDigits - first)
                                           : -static_cast<int64_t>(first - intDigits - 1);
            v = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        }
    } else if (ec != std::errc()) {
        v = 0.0;
    }
    return p.negative ? -v : v;
}

std::string withoutBlanks(std::string_view text) {
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (!isBlank(c)) s.push_back(c);
    return s;
}

std::string formatGeneral(double v, int precision) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-1.#INF" : "1.#INF";
    if (v == 0.0) return "0";  // also for -0, which the runtime never shows with a sign
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, precision);
    if (ec != std::errc()) return "0";
    std::string s(buf, end);
    for (char& c : s)
        if (c == 'e') c = 'E';
    return s;
}

}  // namespace

double Val(std::string_view text) {
    std::string s = withoutBlanks(text);
    if (!s.empty() && s.front() == '&') return readRadix(s);
    return decimalValue(readDecimal(s));
}

bool IsNumeric(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b])) ++b;
    while (e > b && isBlank(text[e - 1])) --e;
    std::string_view t = text.substr(b, e - b);
    if (t.empty()) return false;
    if (t.front() == '&') {
        size_t i = 1;
        int radix = 8;
        if (i < t.size() && (t[i] == 'H' || t[i] == 'h')) {
            radix = 16;
            ++i;
        } else if (i < t.size() && (t[i] == 'O' || t[i] == 'o')) {
            ++i;
        }
        if (i >= t.size()) return false;
        for (; i < t.size(); ++i) {
            int d = hexDigit(t[i]);
            if (d < 0 || d >= radix) return false;
        }
        return true;
    }
    DecimalParts p = readDecimal(t);
    return p.hasDigits && p.end == t.size();
}

double RoundHalfEven(double v) {
    if (!std::isfinite(v)) return v;
    double f = std::floor(v);
    double diff = v - f;  // exact: f and v are within one unit of each other
    if (diff > 0.5) return f + 1.0;
    if (diff < 0.5) return f;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

std::optional<int16_t> CInt(double v) {
    if (std::isnan(v)) return std::nullopt;
    double r = RoundHalfEven(v);
    if (r < -32768.0 || r > 32767.0) return std::nullopt;
    return static_cast<int16_t>(r);
}

std::optional<int32_t> CLng(double v) {
    if (std::isnan(v)) return std::nullopt;
    double r = RoundHalfEven(v);
    if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
    return static_cast<int32_t>(r);
}

int32_t CLngSaturate(double v) {
    if (std::isnan(v)) return 0;
    double r = RoundHalfEven(v);
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

float CSngSaturate(double v) {
    if (std::isnan(v)) return 0.0f;
    if (v >= static_cast<double>(FLT_MAX)) return FLT_MAX;
    if (v <= -static_cast<double>(FLT_MAX)) return -FLT_MAX;
    return static_cast<float>(v);
}

std::string StrSingle(float v) {
    return formatGeneral(static_cast<double>(v), 7);
}

std::string StrDouble(double v) {
    // Whole numbers of fewer than 15 digits read the same in the general form: the mascot
    // formats a window's place this way on every tick.
    if (v == std::trunc(v) && std::fabs(v) < 1e15 && v != 0.0) {
        auto n = static_cast<int64_t>(v);
        char buf[24];
        char* p = buf + sizeof buf;
        const bool negative = n < 0;
        uint64_t u = negative ? uint64_t{0} - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
        do {
            *--p = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (negative) *--p = '-';
        return {p, buf + sizeof buf};
    }
    return formatGeneral(v, 15);
}

}  // namespace tk
