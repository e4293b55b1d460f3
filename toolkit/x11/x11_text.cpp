/*
 * Turns Latin-1, doubtful UTF-8 and X Compound Text into UTF-8, with U+FFFD in place of what
 * cannot be read. For Compound Text, a loop over the bytes follows the escape sequences, which
 * choose one character set for bytes below 0x80 and one for those above, and passes each character
 * with its set to a Decoder. The Decoder writes simple sets directly but saves up characters of
 * iconv sets, so other output has to flush these first to keep the text in order. Its finish()
 * comes last, since it moves the text out.
 */
#include "toolkit/x11/x11_text.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

#include "toolkit/cp932.h"

namespace tk::x11 {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Length of the valid UTF-8 sequence at the start of s, 0 when it is not one.
size_t validSequenceLength(std::string_view s) {
    // s must not be empty; sanitizeUtf8 calls this only while bytes remain.
    const auto b0 = static_cast<uint8_t>(s[0]);
    if (b0 < 0x80) return 1;
    size_t len = 0;
    uint32_t min = 0;
    uint32_t cp = 0;
    if ((b0 & 0xE0) == 0xC0) {
        // min is the smallest code point that needs this many bytes; the check at the end uses it
        // to refuse overlong forms.
        len = 2, min = 0x80, cp = b0 & 0x1Fu;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, min = 0x800, cp = b0 & 0x0Fu;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, min = 0x10000, cp = b0 & 0x07u;
    } else {
        return 0;
    }
    if (s.size() < len) return 0;
    for (size_t i = 1; i < len; ++i) {
        const auto b = static_cast<uint8_t>(s[i]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3Fu);
    }
    // C0 80 decodes to 0, below the minimum of 0x80, and ED A0 80 decodes to the surrogate 0xD800;
    // both are refused.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

// Converts bytes of one iconv character set, one U+FFFD for each character it cannot read.
void appendConverted(std::string& out, const char* charset, std::string_view bytes,
                     size_t bytesPerChar) {
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // With no converter for this set, the text still shows how many characters were lost: four
        // bytes of a two-byte set give two marks.
        for (size_t i = 0; i < bytes.size(); i += bytesPerChar) out += kReplacement;
        return;
    }
    std::string in(bytes);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    char buffer[256];
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        if (rc != static_cast<size_t>(-1)) break;
        // The buffer was full. iconv has already moved inPtr and inLeft past what it converted, so
        // the next round goes on from there.
        if (errno == E2BIG) continue;
        // An unmapped or cut character: skip it and go on with the next one.
        const size_t skip = inLeft < bytesPerChar ? inLeft : bytesPerChar;
        out += kReplacement;
        inPtr += skip;
        inLeft -= skip;
        // Puts the converter back in its initial state, so that the bad character does not affect
        // the next one.
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
}

struct Charset {
    enum Kind { Ascii, JisRoman, Katakana, Latin1, Iconv, Unknown } kind = Ascii;
    const char* iconvName = nullptr;
    size_t bytesPerChar = 1;
};

Charset set94(char f) {
    switch (f) {
        case 'B':
            return {Charset::Ascii};
        case 'J':
            return {Charset::JisRoman};
        case 'I':
            return {Charset::Katakana};
        default:
            return {Charset::Unknown};
    }
}

Charset set96(char f) {
    switch (f) {
        case 'A':
            return {Charset::Latin1};
        case 'B':
            return {Charset::Iconv, "ISO-8859-2"};
        case 'C':
            return {Charset::Iconv, "ISO-8859-3"};
        case 'D':
            return {Charset::Iconv, "ISO-8859-4"};
        case 'F':
            return {Charset::Iconv, "ISO-8859-7"};
        case 'G':
            return {Charset::Iconv, "ISO-8859-6"};
        case 'H':
            return {Charset::Iconv, "ISO-8859-8"};
        case 'L':
            return {Charset::Iconv, "ISO-8859-5"};
        case 'M':
            return {Charset::Iconv, "ISO-8859-9"};
        default:
            return {Charset::Unknown};
    }
}

Charset set94x94(char f) {
    switch (f) {
        case 'A':
            return {Charset::Iconv, "EUC-CN", 2};
        case 'B':
            return {Charset::Iconv, "EUC-JP", 2};
        case 'C':
            return {Charset::Iconv, "EUC-KR", 2};
        default:
            // The width stays 2 for an unknown set, so that the decoder keeps in step with the
            // byte pairs and writes one mark for each character.
            return {Charset::Unknown, nullptr, 2};
    }
}

// Collects consecutive characters of one iconv set so that they convert in one call.
class Decoder {
  public:
    void character(const Charset& set, std::string_view bytes) {
        switch (set.kind) {
            case Charset::Ascii:
                // The set may also be designated to the right half, where "A" arrives as 0xC1;
                // dropping the high bit gives 0x41 in both cases.
                flush(), out_ += static_cast<char>(bytes[0] & 0x7F);
                break;
            case Charset::JisRoman: {
                flush();
                const auto c = static_cast<uint8_t>(bytes[0] & 0x7F);
                // JIS Roman differs from ASCII in two places: 0x5C is the yen sign and 0x7E the
                // overline.
                AppendUtf8(out_, c == 0x5C ? 0xA5u : c == 0x7E ? 0x203Eu : c);
                break;
            }
            case Charset::Katakana: {
                flush();
                const auto c = static_cast<uint8_t>(bytes[0] & 0x7F);
                if (c >= 0x21 && c <= 0x5F) {
                    // The set maps in order onto the halfwidth forms: byte 0xB1 becomes 0x31, and
                    // 0xFF61 + 0x10 gives U+FF71.
                    AppendUtf8(out_, 0xFF61u + (c - 0x21u));
                } else {
                    out_ += kReplacement;
                }
                break;
            }
            case Charset::Latin1:
                flush(), AppendUtf8(out_, static_cast<uint8_t>(bytes[0]) | 0x80u);
                break;
            case Charset::Iconv:
                // The names are compared as pointers, which is enough because each is a single
                // literal in the set functions. A change of set converts what was saved up under
                // the old one.
                if (pendingSet_ != set.iconvName) flush();
                pendingSet_ = set.iconvName;
                pendingWidth_ = set.bytesPerChar;
                // The EUC forms are the GR forms of these sets, whichever half carried them.
                for (char b : bytes) pending_ += static_cast<char>(b | '\x80');
                break;
            case Charset::Unknown:
                flush(), out_ += kReplacement;
                break;
        }
    }
    void raw(std::string_view utf8) { flush(), out_ += utf8; }
    void convert(const char* charset, std::string_view bytes) {
        flush();
        appendConverted(out_, charset, bytes, 1);
    }
    std::string finish() {
        flush();
        return std::move(out_);
    }

  private:
    // Must run before anything else is added to out_, or the saved characters would land after
    // text that follows them.
    void flush() {
        if (pending_.empty()) return;
        appendConverted(out_, pendingSet_, pending_, pendingWidth_);
        pending_.clear();
        pendingSet_ = nullptr;
    }
    std::string out_;
    std::string pending_;
    const char* pendingSet_ = nullptr;
    size_t pendingWidth_ = 1;
};

}  // namespace

std::string latin1ToUtf8(std::string_view bytes) {
    std::string out;
    // A Latin-1 character takes at most two bytes in UTF-8.
    out.reserve(bytes.size() * 2);
    for (char b : bytes) AppendUtf8(out, static_cast<uint8_t>(b));
    return out;
}

std::string sanitizeUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t len = validSequenceLength(bytes.substr(i));
        if (len == 0) {
            out += kReplacement;
            // Only one byte is skipped, so that a good character after a broken start survives: E3
            // 41 gives U+FFFD and then "A".
            ++i;
        } else {
            out.append(bytes.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string compoundTextToUtf8(std::string_view s) {
    Decoder decoder;
    // The state in which Compound Text starts. A designation holds until another one replaces it.
    Charset gl{Charset::Ascii};
    Charset gr{Charset::Latin1};
    size_t i = 0;
    // Past the end this gives a zero, which no branch below accepts, so a cut escape sequence
    // falls through to the skipping at the end.
    const auto at = [&](size_t k) { return k < s.size() ? s[k] : '\0'; };
    while (i < s.size()) {
        const auto b = static_cast<uint8_t>(s[i]);
        if (b == 0x1B) {
            const char i1 = at(i + 1);
            const char i2 = at(i + 2);
            if (i1 == '(' && i2) {
                gl = set94(i2), i += 3;
            } else if (i1 == ')' && i2) {
                gr = set94(i2), i += 3;
            } else if (i1 == '-' && i2) {
                gr = set96(i2), i += 3;
            } else if (i1 == '$' && (i2 == '(' || i2 == ')') && at(i + 3)) {
                (i2 == '(' ? gl : gr) = set94x94(at(i + 3)), i += 4;
            } else if (i1 == '$' && i2 >= 'A' && i2 <= 'C') {
                // The short form without a parenthesis designates the left half.
                gl = set94x94(i2), i += 3;
            } else if (i1 == '%' && i2 == 'G') {
                // A UTF-8 segment, as newer Xlib writes for characters outside the old sets.
                const size_t end = s.find("\x1B%@", i + 3);
                // A segment without its end mark runs to the end of the text. The mark itself, ESC
                // % @, takes three bytes and is stepped over below.
                const size_t stop = end == std::string_view::npos ? s.size() : end;
                decoder.raw(sanitizeUtf8(s.substr(i + 3, stop - (i + 3))));
                i = end == std::string_view::npos ? s.size() : end + 3;
            } else if (i1 == '%' && i2 == '/' && i + 5 < s.size()) {
                // An extended segment: its length in two bytes, then "name STX data".
                const size_t len = (static_cast<uint8_t>(s[i + 4]) & 0x7Fu) * 128u +
                                   (static_cast<uint8_t>(s[i + 5]) & 0x7Fu);
                // The length counts the name, the STX and the data: length bytes 0x81 0x05 give 1
                // * 128 + 5 = 133. substr stops at the end of the text, so a cut segment still
                // gives what it has.
                const std::string_view body = s.substr(i + 6, len);
                const size_t stx = body.find('\x02');
                if (stx != std::string_view::npos) {
                    const std::string name(body.substr(0, stx));
                    decoder.convert(name.c_str(), body.substr(stx + 1));
                }
                // Advances by the bytes really present, not by the declared length, so i never
                // passes the end.
                i += 6 + body.size();
            } else {
                // A sequence this decoder does not know: skip its intermediates and final byte.
                ++i;
                while (i < s.size() && static_cast<uint8_t>(s[i]) >= 0x20 &&
                       static_cast<uint8_t>(s[i]) <= 0x2F)
                    ++i;
                if (i < s.size()) ++i;
            }
            continue;
        }
        if (b == 0x9B) {  // a direction control sequence: it changes no characters
            ++i;
            while (i < s.size() &&
                   !(static_cast<uint8_t>(s[i]) >= 0x40 && static_cast<uint8_t>(s[i]) <= 0x7E))
                ++i;
            if (i < s.size()) ++i;
            continue;
        }
        // These three mean the same whatever sets are chosen, so they are taken out before they
        // could be read as half of a two-byte character.
        if (b == 0x09 || b == 0x0A || b == 0x20) {
            decoder.raw(std::string_view(&s[i], 1));
            ++i;
            continue;
        }
        // Other control characters are dropped without a mark.
        if (b < 0x20 || (b >= 0x7F && b < 0xA0)) {
            ++i;
            continue;
        }
        const Charset& set = b < 0x80 ? gl : gr;
        const size_t width = set.bytesPerChar;
        // A two-byte character cut off by the end of the text becomes one mark, and nothing is
        // left to read after it.
        if (i + width > s.size()) {
            decoder.raw(kReplacement);
            break;
        }
        decoder.character(set, s.substr(i, width));
        i += width;
    }
    return decoder.finish();
}

}  // namespace tk::x11
