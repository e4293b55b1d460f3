/*
 * Builds random profile texts, together with the reads and writes to try on them, from one seeded
 * engine, so the seed and the order of calls decide what comes out. A case method sets utf16_
 * first, because inFile and value consult it while file assembles the lines. In the same way file
 * chooses lineEndStyle_ before it asks lineEnd for an ending. Adding, removing or moving a draw
 * therefore changes the later cases of a given seed.
 */
#include "ini_cases.h"

#include "toolkit/cp932.h"

namespace oracle {
namespace {

// Small pools make repeated and matching names likely. The case variants test name matching, and
// the bytes 95 5C are one double-byte character whose trail byte equals an ASCII backslash.
const std::vector<std::string> kSections = {
    "DATA", "data", "Data", "OTHER", "\x95\x5c", "\x83\x5c\x83\x74\x83\x67", "X", "A B"};
const std::vector<std::string> kKeys = {
    "PATN",   "TIME", "patn",     "ZUREX",    "ZUREY",          "LOCK", "PICLOAD", "VERINF",
    "PICDIR", "k",    "\x95\x5c", "\x83\x5c", "key with space", ";c",   "#x",      "Time"};
const std::vector<std::string> kBlanks = {" ", "  ", "\t", " \t ", "\x1a", "\x0b"};

// Here n counts copies, not bytes: 250 copies of a two-byte character give 500 bytes.
std::string repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

}  // namespace

std::string CaseGenerator::sectionName() {
    return pick(kSections);
}
std::string CaseGenerator::keyName() {
    return pick(kKeys);
}

// The answer depends on utf16_ at the moment of the call, and each piece is converted on its own,
// so a piece should not rely on bytes that its neighbour supplies.
std::string CaseGenerator::inFile(const std::string& cp932) const {
    return utf16_ ? tk::FromCp932(cp932) : cp932;
}

std::string CaseGenerator::value(bool canonical) {
    // Only a UTF-16 file holds characters beyond code page 932: Korean, accents, an emoji (a
    // surrogate pair, two units of the platform's count), and these at the buffer's edge.
    static const std::vector<std::string> unicodeOnly = {
        "\xed\x95\x9c\xea\xb5\xad",
        "caf\xc3\xa9",
        "\xf0\x9f\x98\x80",
        "\xe2\x82\xac"
        "5",
        "a\xf0\x9f\x98\x80\xe3\x81\x82",
        "\xc2\xa2\xc2\xa3\xc2\xab\xc3\x86\xc3\x9f\xc3\x9e\xe3\x82\x94\xc2\xb7\xc2\xb8\xc2\xbf\xc2"
        "\xa4",
        "a\xed\xa0\x80"
        "b"};
    // This branch returns before the blanks and broken bytes below are added, whether or not the
    // value is canonical.
    if (utf16_ && chance(15)) {
        std::string v = pick(unicodeOnly);
        // 250 to 259 copies of a character that takes two bytes in CP932 make 500 to 518 bytes, on
        // both sides of the usual 511-byte buffer.
        if (chance(30)) v = repeat("\xe3\x81\x82", 250 + below(10)) + v;
        return v;
    }
    static const std::vector<std::string> plain = {"",
                                                   "50",
                                                   "0",
                                                   "-3",
                                                   "2.5",
                                                   "1e3",
                                                   "12abc",
                                                   "5 0",
                                                   "\\",
                                                   "\\pic\\",
                                                   "a=b",
                                                   "\x82\xa0\x82\xa2\x82\xa4",
                                                   "\xb1\xb2\xb3",
                                                   "\"q\"",
                                                   "'s'",
                                                   "\"",
                                                   "''",
                                                   "\"x'",
                                                   "\" in \"",
                                                   "\x95\x5c\\",
                                                   "x\ty",
                                                   "\x81\x40x\x81\x40",
                                                   "\"\x82\xa0\""};
    // Six values in ten come from the short list; the other four kinds get one in ten each and
    // probe the buffer's edge.
    size_t kind = below(10);
    std::string v;
    if (kind < 6) {
        v = pick(plain);
    } else if (kind == 6) {
        v = std::string(500 + below(30), 'v');
    } else if (kind == 7) {
        v = repeat("\x82\xa0", 240 + below(30));
    } else if (kind == 8) {
        // The leading byte shifts the pairs to odd offsets. A 511-byte buffer has room for 510
        // bytes and the NUL: "a" and 254 pairs fill 509, so the next pair would be cut in half.
        v = "a" + repeat("\x82\xa0", 250 + below(10)) + (chance(50) ? "z" : "");
    } else {
        // With 510 letters the value is 512 bytes with its quotes and 510 without, so it matters
        // whether the quotes go before or after the cut.
        v = "\"" + std::string(505 + below(10), 'q') + "\"";
    }
    // Conversion comes before the additions below; the blanks are plain ASCII and need none, while
    // the odd bytes are converted separately.
    v = inFile(v);
    if (canonical) return v;
    if (chance(15)) v = pick(kBlanks) + v;
    if (chance(15)) v += pick(kBlanks);
    if (chance(3)) v += inFile("\x81");         // a lead byte without its trail
    if (chance(3)) v = inFile("\x85\x40") + v;  // an unassigned pair
    // The explicit length 5 keeps the NUL and the text behind it; without it the string would end
    // at the NUL and add nothing.
    if (chance(2)) v += std::string("\0tail", 5);
    return v;
}

std::string CaseGenerator::lineEnd() {
    // The style is either the ending itself or the word "mixed", which draws a new ending for each
    // line.
    if (lineEndStyle_ != "mixed") return lineEndStyle_;
    static const std::vector<std::string> ends = {"\r\n", "\n", "\r"};
    return pick(ends);
}

std::string CaseGenerator::file(bool canonical, bool forWriting) {
    static const std::vector<std::string> styles = {"\r\n", "\r\n", "\n", "\r", "mixed"};
    lineEndStyle_ = canonical ? "\r\n" : pick(styles);
    std::string text;
    size_t lines = below(14);
    for (size_t i = 0; i < lines; ++i) {
        size_t kind = below(10);
        std::string line;
        if (kind < 3) {
            std::string name = inFile(sectionName());
            if (canonical) {
                line = "[" + name + "]";
            } else {
                static const std::vector<std::string> forms = {"[%]", "[%]", " [ % ] ", "[%] tail",
                                                               "[%",  "[]",  "[%]]"};
                line = pick(forms);
                // The platform drops a "[]" line when it rewrites a file, which merges that
                // section into the one before; a file edited in place keeps it.
                if (forWriting && line == "[]") line = "[%]";
                // The first % gives way to the name. The form "[]" has none and stays as it is.
                if (size_t at = line.find('%'); at != std::string::npos) line.replace(at, 1, name);
            }
        } else if (kind < 8 || canonical) {
            std::string k = inFile(keyName());
            if (canonical) {
                // In a canonical file kind 8 is a bare key without an equals sign, and kinds 3 to
                // 7 and 9 are full entries.
                line = kind == 8 ? k : k + "=" + value(true);
            } else {
                line = (chance(30) ? pick(kBlanks) : "") + k + (chance(30) ? pick(kBlanks) : "") +
                       "=" + value(false);
            }
        } else {
            static const std::vector<std::string> other = {"",         "   ",         "noequals",
                                                           "=novalue", "; a comment", "PATN"};
            line = pick(other);
        }
        text += line;
        // A canonical file ends with a line end; in others the last line lacks one about three
        // times in ten.
        if (i + 1 < lines || canonical || chance(70)) text += lineEnd();
    }
    if (!canonical && !utf16_ && chance(5)) text = "\xef\xbb\xbf" + text;
    return text;
}

Query CaseGenerator::query() {
    Query q;
    q.section = chance(5) ? std::string() : sectionName();
    if (chance(10)) q.section = " " + q.section + " ";
    q.key = keyName();
    if (chance(10)) q.key = "\t" + q.key + " ";
    size_t kind = below(10);
    // Seven in ten queries use 511, two use 1 to 16 and one uses 1 to 700. The size is at least 1.
    q.size = kind < 7 ? 511 : kind < 9 ? 1 + below(16) : 1 + below(700);
    return q;
}

Case CaseGenerator::readingCase() {
    Case c;
    c.utf16 = utf16_ = chance(20);
    c.text = file(chance(20), false);
    size_t n = 3 + below(10);
    for (size_t i = 0; i < n; ++i) c.queries.push_back(query());
    return c;
}

Case CaseGenerator::writingCase() {
    Case c;
    c.canonical = chance(50);
    c.exists = !chance(10);
    // A missing file is not marked UTF-16, since there is no text to encode.
    c.utf16 = utf16_ = c.exists && chance(25);
    if (c.exists) c.text = file(c.canonical, true);
    utf16_ = false;  // what the program writes goes through the ANSI call: CP932
    size_t n = 1 + below(3);
    for (size_t i = 0; i < n; ++i) {
        Write w{sectionName(), keyName(), value(true)};
        if (!c.canonical && chance(20)) w.value = pick(kBlanks) + w.value + pick(kBlanks);
        c.writes.push_back(w);
    }
    // Every name the case might touch is read back afterwards.
    for (int i = 0; i < 12; ++i) c.queries.push_back({sectionName(), keyName(), 511});
    // The twelve random pairs above may miss a written name, so each written pair is asked for
    // explicitly.
    for (const auto& w : c.writes) c.queries.push_back({w.section, w.key, 511});
    return c;
}

}  // namespace oracle
