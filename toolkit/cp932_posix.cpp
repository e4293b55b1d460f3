// CP932 through glibc's iconv. The conversion tables are built once from iconv, so that
// both directions agree exactly: a character is written only when it reads back the same.
#include "toolkit/cp932.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace tk {
namespace {

constexpr char32_t kDefaultUnicode = 0x30FB;

// Single bytes that Windows maps but glibc's CP932 leaves out.
constexpr std::array<std::pair<unsigned char, char32_t>, 5> kExtraSingles{
    {{0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}}};

class Iconv {
  public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    [[nodiscard]] bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts one whole unit; false when iconv rejects it or leaves something over.
    bool convert(std::string_view in, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[16];
        char* src = const_cast<char*>(in.data());
        size_t srcLeft = in.size();
        char* dst = buf;
        size_t dstLeft = sizeof buf;
        if (iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
        if (srcLeft != 0) return false;
        out.assign(buf, static_cast<size_t>(dst - buf));
        return true;
    }

  private:
    iconv_t cd_;
};

char32_t fromUtf32be(const std::string& s) {
    if (s.size() != 4) return kDefaultUnicode;
    char32_t c = 0;
    for (char b : s) c = (c << 8) | static_cast<unsigned char>(b);
    return c;
}

std::string toUtf32be(char32_t c) {
    std::string s(4, '\0');
    for (int i = 3; i >= 0; --i) {
        s[static_cast<size_t>(i)] = static_cast<char>(c & 0xFF);
        c >>= 8;
    }
    return s;
}

// Sorted lists rather than hash maps: about 7,900 double-byte codes each way, a quarter of
// the memory, and looked up only for texts that are not ASCII.
struct Tables {
    std::array<char32_t, 256> single{};                  // single bytes; 0 for lead bytes
    std::vector<std::pair<uint16_t, char32_t>> doubles;  // lead << 8 | trail, ascending
    std::vector<std::pair<char32_t, uint16_t>> encode;   // one or two bytes, by character
    [[nodiscard]] const char32_t* decoded(uint16_t code) const {
        auto it = std::lower_bound(doubles.begin(), doubles.end(), code,
                                   [](const auto& e, uint16_t k) { return e.first < k; });
        return it != doubles.end() && it->first == code ? &it->second : nullptr;
    }
    [[nodiscard]] const uint16_t* encoded(char32_t c) const {
        auto it = std::lower_bound(encode.begin(), encode.end(), c,
                                   [](const auto& e, char32_t k) { return e.first < k; });
        return it != encode.end() && it->first == c ? &it->second : nullptr;
    }
};

Tables buildTables() {
    Tables t;
    for (unsigned b = 0; b < 0x80; ++b) t.single[b] = b;
    for (unsigned b = 0xA1; b <= 0xDF; ++b) t.single[b] = 0xFF61 + (b - 0xA1);
    for (auto [b, c] : kExtraSingles) t.single[b] = c;
    Iconv dec("UTF-32BE", "CP932");
    Iconv enc("CP932", "UTF-32BE");
    if (dec.ok()) {
        std::string out;
        for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsCp932LeadByte(static_cast<unsigned char>(lead))) continue;
            for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
                const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                if (dec.convert(std::string_view(pair, 2), out))
                    t.doubles.emplace_back(static_cast<uint16_t>(lead << 8 | trail),
                                           fromUtf32be(out));
            }
        }
    }
    // Candidates in order of preference; the first one of each character is kept.
    for (unsigned b = 0; b < 256; ++b)
        if (t.single[b] != 0 || b == 0)
            t.encode.emplace_back(t.single[b], static_cast<uint16_t>(b));
    std::vector<std::pair<char32_t, uint16_t>> singles = t.encode;
    std::sort(singles.begin(), singles.end());
    auto isSingle = [&](char32_t c) {
        return std::binary_search(singles.begin(), singles.end(),
                                  std::pair<char32_t, uint16_t>{c, 0},
                                  [](const auto& a, const auto& b) { return a.first < b.first; });
    };
    std::string out;
    for (const auto& [code, c] : t.doubles) {
        if (isSingle(c)) continue;
        uint16_t written = code;
        // Where several codes read as one character, iconv's own choice is the one written.
        if (enc.ok()) {
            if (!enc.convert(toUtf32be(c), out) || out.size() != 2) continue;
            const auto chosen = static_cast<uint16_t>(static_cast<unsigned char>(out[0]) << 8 |
                                                      static_cast<unsigned char>(out[1]));
            const char32_t* back = t.decoded(chosen);
            if (back != nullptr && *back == c) written = chosen;
        }
        t.encode.emplace_back(c, written);
    }
    std::stable_sort(t.encode.begin(), t.encode.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    t.encode.erase(std::unique(t.encode.begin(), t.encode.end(),
                               [](const auto& a, const auto& b) { return a.first == b.first; }),
                   t.encode.end());
    t.encode.shrink_to_fit();
    return t;
}

const Tables& tables() {
    static const Tables t = buildTables();
    return t;
}

bool ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

// ASCII reads and writes as itself both ways: file names and most INI values need no table.
std::string ToCp932(std::string_view utf8) {
    if (ascii(utf8)) return std::string(utf8);
    const Tables& t = tables();
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        char32_t c = 0;
        size_t len = DecodeUtf8(utf8, i, c);
        if (len == 0) {
            out.push_back('?');
            ++i;
            continue;
        }
        i += len;
        const uint16_t* code = t.encoded(c);
        if (code == nullptr) {
            out.push_back('?');
        } else if (*code > 0xFF) {
            out.push_back(static_cast<char>(*code >> 8));
            out.push_back(static_cast<char>(*code & 0xFF));
        } else {
            out.push_back(static_cast<char>(*code));
        }
    }
    return out;
}

std::string FromCp932(std::string_view bytes) {
    if (ascii(bytes)) return std::string(bytes);
    const Tables& t = tables();
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    size_t i = 0;
    while (i < bytes.size()) {
        unsigned char b = static_cast<unsigned char>(bytes[i]);
        if (!IsCp932LeadByte(b)) {
            AppendUtf8(out, t.single[b] != 0 || b == 0 ? t.single[b] : kDefaultUnicode);
            ++i;
            continue;
        }
        if (i + 1 >= bytes.size()) {
            AppendUtf8(out, kDefaultUnicode);
            break;
        }
        uint16_t code = static_cast<uint16_t>(b << 8 | static_cast<unsigned char>(bytes[i + 1]));
        const char32_t* c = t.decoded(code);
        AppendUtf8(out, c == nullptr ? kDefaultUnicode : *c);
        i += 2;
    }
    return out;
}

}  // namespace tk
