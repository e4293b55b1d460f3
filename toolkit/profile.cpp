#include "toolkit/profile.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "toolkit/cp932.h"
#include "toolkit/file_stream.h"

namespace tk {
namespace fs = std::filesystem;

namespace {

constexpr size_t kNone = static_cast<size_t>(-1);

// A file with a byte order mark is read in that form, as the platform does: UTF-8 (EF BB
// BF) or UTF-16 little-endian (FF FE, what Notepad saves as "Unicode"); any other file is
// code page 932.
enum class Encoding { Cp932, Utf8, Utf16 };

struct Text {
    // For a UTF-16 file: its text turned into UTF-8 (an unpaired surrogate kept as its own
    // three-byte form), so that the lines are found as in a UTF-8 file and every line the
    // program does not touch goes back into UTF-16 unchanged.
    std::string bytes;
    Encoding encoding = Encoding::Cp932;
    size_t start = 0;     // just after a byte order mark
    std::string oddByte;  // a UTF-16 file's last byte when its length is odd
};

struct Line {
    size_t begin = 0;  // content
    size_t end = 0;    // start of the line end (or of the next line when there is none)
    size_t next = 0;   // start of the next line
};

struct Parsed {
    enum Kind { Blank, Section, Entry } kind = Blank;
    size_t nameBegin = 0, nameEnd = 0;
    bool hasValue = false;
    size_t valueBegin = 0, valueEnd = 0;
};

bool isBlankByte(unsigned char b) {
    return (b >= 0x09 && b <= 0x0D) || b == 0x20 || b == 0x1A;
}

// The length of the character at i: a CP932 lead byte always takes the byte after it, which
// is how the platform decodes the file before it looks for line ends. A UTF-8 sequence takes
// only the continuation bytes that follow its lead byte: a broken one decodes as one
// replacement character and never swallows a line end or the text after it.
size_t charLength(const Text& t, size_t i, size_t limit) {
    unsigned char b = static_cast<unsigned char>(t.bytes[i]);
    size_t len = 1;
    if (t.encoding == Encoding::Cp932) {
        len = IsCp932LeadByte(b) ? 2 : 1;
    } else if (b >= 0xC2 && b <= 0xF4) {
        const size_t wanted = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        while (len < wanted && i + len < limit &&
               (static_cast<unsigned char>(t.bytes[i + len]) & 0xC0) == 0x80)
            ++len;
    }
    return std::min(len, limit - i);
}

std::vector<Line> splitLines(const Text& t) {
    std::vector<Line> lines;
    const std::string& b = t.bytes;
    size_t i = t.start, begin = t.start;
    while (i < b.size()) {
        if (b[i] == '\r' || b[i] == '\n') {
            size_t end = i;
            i += (b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n') ? 2 : 1;
            lines.push_back({begin, end, i});
            begin = i;
        } else {
            i += charLength(t, i, b.size());
        }
    }
    if (begin < b.size()) lines.push_back({begin, b.size(), b.size()});
    return lines;
}

Parsed parseLine(const Text& t, const Line& line) {
    std::vector<size_t> at;  // character offsets
    for (size_t i = line.begin; i < line.end; i += charLength(t, i, line.end)) at.push_back(i);
    at.push_back(line.end);
    const size_t count = at.size() - 1;
    auto single = [&](size_t c, char ch) { return at[c + 1] - at[c] == 1 && t.bytes[at[c]] == ch; };
    auto blank = [&](size_t c) {
        return at[c + 1] - at[c] == 1 && isBlankByte(static_cast<unsigned char>(t.bytes[at[c]]));
    };
    auto cutAtNul = [&](size_t from, size_t to) {
        for (size_t c = from; c < to; ++c)
            if (single(c, '\0')) return c;
        return to;
    };
    size_t s = 0, e = count;
    while (s < e && blank(s)) ++s;
    while (e > s && blank(e - 1)) --e;
    Parsed p;
    if (s == e) return p;
    if (single(s, '[')) {
        size_t close = kNone;
        for (size_t c = s + 1; c < e; ++c)
            if (single(c, ']')) close = c;
        if (close != kNone) {
            size_t a = s + 1, z = close;
            while (a < z && blank(a)) ++a;
            while (z > a && blank(z - 1)) --z;
            p.kind = Parsed::Section;
            p.nameBegin = at[a];
            p.nameEnd = at[cutAtNul(a, z)];
            return p;
        }
    }
    p.kind = Parsed::Entry;
    size_t eq = s;
    while (eq < e && !single(eq, '=')) ++eq;
    size_t nameEnd = eq;
    if (eq < e) {
        while (nameEnd > s && blank(nameEnd - 1)) --nameEnd;
        size_t v = eq + 1;
        while (v < e && blank(v)) ++v;
        p.hasValue = true;
        p.valueBegin = at[v];
        p.valueEnd = at[cutAtNul(v, e)];
    }
    p.nameBegin = at[s];
    p.nameEnd = at[cutAtNul(s, nameEnd)];
    return p;
}

bool isHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool isLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// UTF-16 LE bytes (no byte order mark, even length) to UTF-8; an unpaired surrogate
// becomes its own three-byte form so that nothing of the file is lost.
std::string utf8FromUtf16(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 3 / 2);
    auto unit = [&](size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(bytes[i]) |
                                     static_cast<unsigned char>(bytes[i + 1]) << 8);
    };
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unit(i);
        if (isHighSurrogate(u) && i + 3 < bytes.size() && isLowSurrogate(unit(i + 2))) {
            AppendUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 2) - 0xDC00));
            i += 2;
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

// The way back: UTF-8 as utf8FromUtf16 makes it (and as the program writes it) to UTF-16
// LE. Only the three-byte form of an unpaired surrogate is read beyond what DecodeUtf8
// takes; anything else undecodable (never in the program's own texts) becomes U+FFFD.
std::string utf16FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size() * 2);
    auto put = [&](char32_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    };
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        char32_t c = 0;
        size_t len = DecodeUtf8(utf8, i, c);
        if (len == 0 && b >= 0xE0 && b < 0xF0 && i + 3 <= utf8.size()) {
            // The three-byte form of an unpaired surrogate, which DecodeUtf8 refuses.
            const auto b1 = static_cast<unsigned char>(utf8[i + 1]);
            const auto b2 = static_cast<unsigned char>(utf8[i + 2]);
            c = (char32_t{b} & 0x0F) << 12 | (char32_t{b1} & 0x3F) << 6 | (b2 & 0x3F);
            if ((b1 >> 6) == 2 && (b2 >> 6) == 2 && c >= 0xD800 && c <= 0xDFFF) len = 3;
        }
        if (len == 0) {
            put(0xFFFD);
            ++i;
            continue;
        }
        i += len;
        if (c >= 0x10000) {
            put(0xD800 + ((c - 0x10000) >> 10));
            put(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            put(c);
        }
    }
    return out;
}

std::string toUtf8(const Text& t, size_t begin, size_t end) {
    std::string_view raw(t.bytes.data() + begin, end - begin);
    if (t.encoding == Encoding::Cp932) return FromCp932(raw);
    if (t.encoding == Encoding::Utf8) return std::string(raw);
    // An unpaired surrogate of a UTF-16 file is one character that no code page holds.
    std::string out;
    for (size_t i = 0; i < raw.size();) {
        char32_t c = 0;
        const size_t len = DecodeUtf8(raw, i, c);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            i += std::min<size_t>(3, raw.size() - i);
        } else {
            out.append(raw.substr(i, len));
            i += len;
        }
    }
    return out;
}

// What the platform's reading call puts in place of a character of a Unicode file that
// code page 932 lacks, where it has a near one (measured under Wine): a Latin-1 letter
// becomes its plain letter, some signs their full-width or Japanese forms; 0 when it has
// none (the character becomes "?").
char32_t bestFit(char32_t c) {
    // U+00C0 to U+00FF; "." where the character is in the code page itself.
    static constexpr char kLetters[] =
        "AAAAAAACEEEEIIIIDNOOOOO.OUUUUYTsaaaaaaaceeeeiiiidnooooo.ouuuuyty";
    if (c >= 0xC0 && c <= 0xFF && kLetters[c - 0xC0] != '.') {
        return static_cast<unsigned char>(kLetters[c - 0xC0]);
    }
    static constexpr std::pair<char32_t, char32_t> kSigns[] = {
        {0xA1, '!'},     {0xA2, 0xFFE0}, {0xA3, 0xFFE1}, {0xA5, '\\'},   {0xA6, '|'},
        {0xA9, 'c'},     {0xAA, 'a'},    {0xAB, 0x226A}, {0xAC, 0xFFE2}, {0xAD, '-'},
        {0xAE, 'R'},     {0xAF, 0xFFE3}, {0xB2, '2'},    {0xB3, '3'},    {0xB5, 0x03BC},
        {0xB7, 0x30FB},  {0xB8, 0xFF0C}, {0xB9, '1'},    {0xBA, 'o'},    {0xBB, 0x226B},
        {0x3094, 0x30F4}};
    for (const auto& [from, to] : kSigns) {
        if (c == from) return to;
    }
    return 0;
}

// Text as the ANSI call hands it over: CP932, where a character beyond the 16-bit range (an
// emoji, two UTF-16 units) becomes one "?" for each unit, as the platform converts it. With
// bestFit, as the platform's reading call converts a Unicode file's text (bestFit above).
std::string ansiOf(std::string_view utf8, bool withBestFit = false) {
    std::string bmp;
    bmp.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const size_t len = DecodeUtf8(utf8, i, c);
        if (len == 4) {
            bmp += "??";
            i += len;
        } else if (const char32_t near = withBestFit && len > 1 ? bestFit(c) : 0; near != 0) {
            AppendUtf8(bmp, near);
            i += len;
        } else {
            const size_t n = len == 0 ? 1 : len;
            bmp.append(utf8.substr(i, n));
            i += n;
        }
    }
    return ToCp932(bmp);
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 'a' + 'A');
        if (x != y) return false;
    }
    return true;
}

// A name as the platform sees it after the ANSI call: through CP932, cut at a NUL, trimmed.
std::string queryName(std::string_view utf8) {
    std::string s = FromCp932(ansiOf(utf8.substr(0, utf8.find('\0'))));
    size_t b = 0, e = s.size();
    while (b < e && isBlankByte(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && isBlankByte(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

struct Location {
    bool sectionFound = false;
    size_t lastNonBlank = kNone;  // line index in the section, its header included
    size_t keyLine = kNone;
    Parsed key;
};

Location locate(const Text& t, const std::vector<Line>& lines, const std::string& section,
                const std::string& key) {
    Location loc;
    loc.sectionFound = section.empty();  // the lines before the first header
    bool inside = loc.sectionFound;
    for (size_t i = 0; i < lines.size(); ++i) {
        Parsed p = parseLine(t, lines[i]);
        if (p.kind == Parsed::Section) {
            if (inside) break;
            if (!loc.sectionFound && sameName(toUtf8(t, p.nameBegin, p.nameEnd), section)) {
                loc.sectionFound = inside = true;
                loc.lastNonBlank = i;
            }
            continue;
        }
        if (!inside || p.kind == Parsed::Blank) continue;
        loc.lastNonBlank = i;
        if (loc.keyLine == kNone && sameName(toUtf8(t, p.nameBegin, p.nameEnd), key)) {
            loc.keyLine = i;
            loc.key = p;
        }
    }
    return loc;
}

enum class ReadResult { Ok, Missing, Failed };

ReadResult readText(const fs::path& file, Text& t) {
    std::error_code ec;
    if (!fs::exists(file, ec)) return ec ? ReadResult::Failed : ReadResult::Missing;
    if (fs::is_directory(file, ec)) return ReadResult::Failed;
        // A C stream: a C++ one would set up the locale machinery of the C++ library, hundreds
        // of kilobytes of it, for a program that reads a few short files.
#ifdef _WIN32
    std::FILE* in = _wfopen(file.c_str(), L"rb");
#else
    std::FILE* in = std::fopen(file.c_str(), "rb");
#endif
    if (in == nullptr) return ReadResult::Failed;
    t.bytes.clear();
    char chunk[4096];
    size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) t.bytes.append(chunk, got);
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);  // read-only: closing cannot lose data
    if (failed) return ReadResult::Failed;
    if (t.bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        t.encoding = Encoding::Utf8;
        t.start = 3;
    } else if (t.bytes.compare(0, 2, "\xFF\xFE") == 0) {
        t.encoding = Encoding::Utf16;
        std::string_view units(t.bytes);
        units.remove_prefix(2);
        if (units.size() % 2 != 0) {
            t.oddByte = std::string(units.substr(units.size() - 1));
            units.remove_suffix(1);
        }
        t.bytes = utf8FromUtf16(units);
    }
    return ReadResult::Ok;
}

// Cuts a value as the platform copies it into the caller's buffer: first to size - 1
// characters, then to size - 1 bytes. A closing quote is dropped only when the buffer holds
// the whole value, and then it takes the last character copied with it, as the platform does.
std::string copyValue(const Text& t, const Parsed& p, size_t size) {
    if (size == 0) return {};
    std::vector<std::pair<size_t, size_t>> chars;  // byte ranges
    size_t units = 0;
    for (size_t i = p.valueBegin; i < p.valueEnd;) {
        size_t len = charLength(t, i, p.valueEnd);
        chars.push_back({i, i + len});
        units += len == 4 ? 2 : 1;
        i += len;
    }
    size_t first = 0, count = chars.size();
    auto isChar = [&](size_t c, char ch) {
        return chars[c].second - chars[c].first == 1 && t.bytes[chars[c].first] == ch;
    };
    const bool quoted = count >= 2 && (isChar(0, '"') || isChar(0, '\'')) &&
                        isChar(count - 1, t.bytes[chars[0].first]);
    if (quoted) {
        first = 1;
        --units;
    }
    size_t taken = 0, takenUnits = 0;
    while (first + taken < count) {
        const auto& c = chars[first + taken];
        size_t u = c.second - c.first == 4 ? 2 : 1;
        if (takenUnits + u > size - 1) break;
        takenUnits += u;
        ++taken;
    }
    if (quoted && size >= units && taken > 0) --taken;
    if (taken == 0) return {};
    std::string utf8 = toUtf8(t, chars[first].first, chars[first + taken - 1].second);
    return FromCp932(CutCp932(ansiOf(utf8, t.encoding != Encoding::Cp932), size - 1));
}

std::string pathText(const fs::path& file) {
    std::u8string u = file.u8string();
    return std::string(u.begin(), u.end());
}

}  // namespace

std::string GetProfileString(std::string_view section, std::string_view key, const fs::path& file,
                             size_t bufferSize) {
    Text t;
    if (readText(file, t) != ReadResult::Ok) return {};
    std::vector<Line> lines = splitLines(t);
    Location loc = locate(t, lines, queryName(section), queryName(key));
    if (loc.keyLine == kNone || !loc.key.hasValue) return {};
    return copyValue(t, loc.key, bufferSize);
}

Status WriteProfileString(std::string_view section, std::string_view key, std::string_view value,
                          const fs::path& file) {
    const std::string where = "設定ファイル「" + pathText(file) + "」";
    // The text goes through the ANSI code page, which would put a "?" in place of a
    // character it cannot hold: the file would then read back differently, so nothing is
    // written.
    const std::string_view whole = value.substr(0, value.find('\0'));
    for (std::string_view text : {section, key, whole}) {
        if (!FitsCp932(text))
            return Status::failure(where + "に保存できません。" + CharsOutsideCp932(text) +
                                   "はシフトJIS(コードページ932)で書けない文字です。");
    }
    std::error_code ec;
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        return Status::failure(where + "に書き込めません。そのフォルダーがありません。");
    Text t;
    ReadResult read = readText(file, t);
    if (read == ReadResult::Failed) return Status::failure(where + "を読み込めません。");
    fs::perms perms = fs::perms::unknown;
    if (read == ReadResult::Ok) {
        perms = fs::status(file, ec).permissions();
        if (!ec && (perms & fs::perms::owner_write) == fs::perms::none)
            return Status::failure(where + "に書き込めません。読み取り専用です。");
    }

    const std::string sectionName = queryName(section), keyName = queryName(key);
    std::string valueText = FromCp932(ansiOf(value.substr(0, value.find('\0'))));
    // The new text in the file's own form; a UTF-16 file is turned back as a whole below.
    auto encode = [&](const std::string& utf8) {
        return t.encoding == Encoding::Cp932 ? ToCp932(utf8) : utf8;
    };
    std::vector<Line> lines = splitLines(t);
    Location loc = locate(t, lines, sectionName, keyName);
    const std::string& b = t.bytes;
    std::string out;
    if (loc.keyLine != kNone) {
        // The key keeps its spelling in the file; the whole line is written anew.
        const Line& l = lines[loc.keyLine];
        out = b.substr(0, l.begin) +
              b.substr(loc.key.nameBegin, loc.key.nameEnd - loc.key.nameBegin) + "=" +
              encode(valueText) + "\r\n" + b.substr(l.next);
    } else {
        std::string entry = encode(keyName) + "=" + encode(valueText) + "\r\n";
        size_t pos = b.size();
        if (loc.sectionFound) {
            pos = loc.lastNonBlank == kNone ? t.start : lines[loc.lastNonBlank].next;
        } else {
            entry = "[" + encode(sectionName) + "]\r\n" + entry;
        }
        // A last line without a line end gets one before anything follows it.
        const bool openLine = pos > t.start && pos == b.size() && !lines.empty() &&
                              lines.back().end == lines.back().next;
        out = b.substr(0, pos) + (openLine ? "\r\n" : "") + entry + b.substr(pos);
    }
    if (t.encoding == Encoding::Utf16) out = "\xFF\xFE" + utf16FromUtf8(out) + t.oddByte;

    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path temp = file;
    temp += ".tmp" + std::to_string(stamp);
    {
        std::ofstream o(temp, std::ios::binary | std::ios::trunc);
        if (o) o.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (o) o.flush();
        if (o.is_open()) o.close();
        if (!o) {
            fs::remove(temp, ec);
            return Status::failure(
                where + "に書き込めません。そのフォルダーに新しいファイルを作れません。");
        }
    }
    if (perms != fs::perms::unknown) fs::permissions(temp, perms, ec);
    fs::rename(temp, file, ec);
    if (ec) {
        const std::string reason = detail::errorText(ec);
        fs::remove(temp, ec);
        return Status::failure(where + "を置き換えられません。" + reason + "。");
    }
    return Status::success();
}

}  // namespace tk
