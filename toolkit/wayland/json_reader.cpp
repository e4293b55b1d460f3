/*
 * Turns a JSON text into a tree of JsonValue in one pass, by recursive descent. JsonParser keeps a
 * view of the text and one position, i_, which only moves forward; its methods return false at the
 * first thing they cannot accept, and that travels up to parseDocument, which drops the half-built
 * tree. value picks the method by the first character, and object and array call value again one
 * level deeper. The accessors then read the tree without failing: a wrong kind or an absent key
 * gives the fallback, nullopt or a shared empty value.
 */
#include "toolkit/wayland/json_reader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "toolkit/cp932.h"

namespace tk::wayland {

namespace {
// This and the two below are what accessors return by reference when they have nothing to give.
// Being static, they stay valid after the call, so a chain such as v["a"]["b"] ends at a null
// value and not at a dangling reference.
const JsonValue& nullValue() {
    static const JsonValue kNull;
    return kNull;
}
const std::string& emptyText() {
    static const std::string kEmpty;
    return kEmpty;
}
const std::vector<JsonValue>& noItems() {
    static const std::vector<JsonValue> kNone;
    return kNone;
}

// The length of the well-formed UTF-8 sequence at s[i], 0 when it is not one.
size_t utf8Length(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (b < 0x80) return 1;
    if ((b & 0xE0) == 0xC0) {
        n = 2;
        cp = b & 0x1Fu;
    } else if ((b & 0xF0) == 0xE0) {
        n = 3;
        cp = b & 0x0Fu;
    } else if ((b & 0xF8) == 0xF0) {
        n = 4;
        cp = b & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is refused before the loop reads its bytes.
    if (i + n > s.size()) return 0;
    for (size_t k = 1; k < n; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) return 0;
        // Each following byte adds six bits: E3 81 82 starts as 3, becomes 0xC1 and then 0x3042.
        cp = (cp << 6) | (c & 0x3Fu);
    }
    // Overlong forms, surrogates and values beyond Unicode are not UTF-8.
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    // Two bytes must give at least 0x80, so C0 AF, which works out as 0x2F, is refused although
    // its bit patterns fit.
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}
}  // namespace

bool JsonValue::asBool(bool fallback) const {
    return kind_ == Kind::Bool ? bool_ : fallback;
}
double JsonValue::asNumber(double fallback) const {
    return kind_ == Kind::Number ? number_ : fallback;
}
// The text is tried first because a double is exact for whole numbers only up to 2^53:
// 9007199254740993 comes back unchanged this way. from_chars stops where the integer ends, so 12e2
// leaves p short of end, goes through the double and gives 1200, while 1.5 gives nullopt.
std::optional<int64_t> JsonValue::asInteger() const {
    if (kind_ != Kind::Number) return std::nullopt;
    int64_t v = 0;
    const char* end = text_.data() + text_.size();
    const auto [p, ec] = std::from_chars(text_.data(), end, v);
    if (ec == std::errc() && p == end) return v;
    // Written with a fraction or an exponent: whole and in range counts too.
    if (std::nearbyint(number_) != number_ || std::fabs(number_) >= 9.2e18) return std::nullopt;
    // The bound above also turns away infinity and keeps this cast within int64_t; beyond that
    // range it would be undefined.
    return static_cast<int64_t>(number_);
}
const std::string& JsonValue::asString() const {
    return kind_ == Kind::String ? text_ : emptyText();
}
const std::vector<JsonValue>& JsonValue::items() const {
    return kind_ == Kind::Array ? items_ : noItems();
}
// A found member is returned by reference into this value and is valid only as long as it is.
const JsonValue& JsonValue::operator[](std::string_view key) const {
    if (kind_ != Kind::Object) return nullValue();
    auto it = members_.find(key);
    return it == members_.end() ? nullValue() : it->second;
}
bool JsonValue::has(std::string_view key) const {
    return kind_ == Kind::Object && members_.find(key) != members_.end();
}

// Good for one document, as i_ is not reset. The text is viewed, not copied, so it must outlive
// the parser; the strings in the tree are copies.
class JsonParser {
  public:
    JsonParser(std::string_view text, int maxDepth) : s_(text), maxDepth_(maxDepth) {}

    std::optional<JsonValue> parseDocument() {
        JsonValue v;
        // Depth 0 is outside all brackets and the outermost one counts as 1, so with a maxDepth of
        // 64 the 65th nested one is refused.
        if (!value(v, 0)) return std::nullopt;
        space();
        if (i_ != s_.size()) return std::nullopt;
        return v;
    }

  private:
    void space() {
        while (i_ < s_.size() &&
               (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
            ++i_;
    }
    // Moves on only when the word matches. substr shortens near the end of the text, so a cut-off
    // word compares unequal and nothing is read beyond it.
    bool literal(std::string_view word) {
        if (s_.substr(i_, word.size()) != word) return false;
        i_ += word.size();
        return true;
    }

    bool value(JsonValue& v, int depth) {
        space();
        if (i_ >= s_.size()) return false;
        switch (s_[i_]) {
            case '{':
                return object(v, depth + 1);
            case '[':
                return array(v, depth + 1);
            case '"':
                v.kind_ = JsonValue::Kind::String;
                return string(v.text_);
            case 't':
                v.kind_ = JsonValue::Kind::Bool;
                v.bool_ = true;
                return literal("true");
            case 'f':
                v.kind_ = JsonValue::Kind::Bool;
                return literal("false");
            // v keeps the Null kind it was made with.
            case 'n':
                return literal("null");
            // A stray letter or bracket also lands here and fails for want of a digit.
            default:
                return number(v);
        }
    }

    bool object(JsonValue& v, int depth) {
        // Checked before going further in, which bounds the recursion, and so the stack, however
        // deep the text nests.
        if (depth > maxDepth_) return false;
        v.kind_ = JsonValue::Kind::Object;
        ++i_;
        space();
        if (i_ < s_.size() && s_[i_] == '}') {
            ++i_;
            return true;
        }
        for (;;) {
            space();
            std::string key;
            if (i_ >= s_.size() || s_[i_] != '"' || !string(key)) return false;
            space();
            if (i_ >= s_.size() || s_[i_] != ':') return false;
            ++i_;
            JsonValue member;
            if (!value(member, depth)) return false;
            // A repeated key: the last one counts, as most readers have it.
            v.members_.insert_or_assign(std::move(key), std::move(member));
            space();
            if (i_ >= s_.size()) return false;
            // After a comma the loop insists on another key, so {"a":1,} is refused.
            if (s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (s_[i_] != '}') return false;
            ++i_;
            return true;
        }
    }

    // Works as object does, keeping the items in the order written. [1,] is refused because value
    // finds the closing bracket where it needs a value.
    bool array(JsonValue& v, int depth) {
        if (depth > maxDepth_) return false;
        v.kind_ = JsonValue::Kind::Array;
        ++i_;
        space();
        if (i_ < s_.size() && s_[i_] == ']') {
            ++i_;
            return true;
        }
        for (;;) {
            JsonValue item;
            if (!value(item, depth)) return false;
            v.items_.push_back(std::move(item));
            space();
            if (i_ >= s_.size()) return false;
            if (s_[i_] == ',') {
                ++i_;
                continue;
            }
            if (s_[i_] != ']') return false;
            ++i_;
            return true;
        }
    }

    // Takes exactly four hex digits of either case, each moving the earlier ones up four bits, so
    // 00e9 gives 0xE9. The length is checked once, so the loop need not look for the end.
    bool hex4(uint32_t& out) {
        if (i_ + 4 > s_.size()) return false;
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[i_++];
            out <<= 4;
            if (c >= '0' && c <= '9') {
                out |= static_cast<uint32_t>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                out |= static_cast<uint32_t>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                out |= static_cast<uint32_t>(c - 'A' + 10);
            } else {
                return false;
            }
        }
        return true;
    }

    bool escape(std::string& out) {
        if (i_ >= s_.size()) return false;
        const char c = s_[i_++];
        switch (c) {
            case '"':
            case '\\':
            case '/':
                out += c;
                return true;
            case 'b':
                out += '\b';
                return true;
            case 'f':
                out += '\f';
                return true;
            case 'n':
                out += '\n';
                return true;
            case 'r':
                out += '\r';
                return true;
            case 't':
                out += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        uint32_t cp = 0;
        if (!hex4(cp)) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate is only a character with the low one after it.
            uint32_t low = 0;
            if (!literal("\\u") || !hex4(low) || low < 0xDC00 || low > 0xDFFF) return false;
            // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200, which
            // is 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        AppendUtf8(out, cp);
        return true;
    }

    // Appends to out, which the callers pass in empty, and leaves i_ after the closing quote. A
    // text that ends before that quote falls out of the loop and fails.
    bool string(std::string& out) {
        ++i_;  // the opening quote
        while (i_ < s_.size()) {
            const auto c = static_cast<unsigned char>(s_[i_]);
            if (c == '"') {
                ++i_;
                return true;
            }
            // JSON allows these control characters in a string only as escapes, so a raw newline
            // is refused.
            if (c < 0x20) return false;
            if (c == '\\') {
                ++i_;
                if (!escape(out)) return false;
                continue;
            }
            const size_t n = utf8Length(s_, i_);
            if (n == 0) return false;
            out.append(s_.substr(i_, n));
            i_ += n;
        }
        return false;
    }

    // Needs at least one digit, which is what refuses a lone minus sign, 1. and 1e.
    bool digits() {
        const size_t start = i_;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') ++i_;
        return i_ > start;
    }

    bool number(JsonValue& v) {
        const size_t start = i_;
        if (i_ < s_.size() && s_[i_] == '-') ++i_;
        // A leading zero stands alone: in 012 the number ends after the 0, and the caller refuses
        // the 1 it finds next.
        if (i_ < s_.size() && s_[i_] == '0') {
            ++i_;
        } else if (!digits()) {
            return false;
        }
        if (i_ < s_.size() && s_[i_] == '.') {
            ++i_;
            if (!digits()) return false;
        }
        if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
            ++i_;
            if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
            if (!digits()) return false;
        }
        v.kind_ = JsonValue::Kind::Number;
        // The text is kept as written for asInteger. The form was checked by hand above because
        // from_chars by itself is laxer than JSON and would take 1. as well.
        v.text_ = std::string(s_.substr(start, i_ - start));
        const auto [p, ec] =
            std::from_chars(v.text_.data(), v.text_.data() + v.text_.size(), v.number_);
        // from_chars leaves number_ untouched when the value is out of range, so it is set here:
        // 1e999 becomes infinity, -1e999 minus infinity and 1e-999 zero.
        if (ec == std::errc::result_out_of_range) {
            // Too small to hold is zero, too large infinity; neither is a place or a size.
            const bool tiny =
                v.text_.find("e-") != std::string::npos || v.text_.find("E-") != std::string::npos;
            const double big = tiny ? 0.0 : std::numeric_limits<double>::infinity();
            v.number_ = v.text_[0] == '-' ? -big : big;
        } else if (ec != std::errc()) {
            return false;
        }
        (void)p;
        return true;
    }

    std::string_view s_;
    size_t i_ = 0;
    int maxDepth_;
};

std::optional<JsonValue> ParseJson(std::string_view text, int maxDepth) {
    return JsonParser(text, maxDepth).parseDocument();
}

}  // namespace tk::wayland
