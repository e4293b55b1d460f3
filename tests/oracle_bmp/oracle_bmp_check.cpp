// Writes BMP files in every form the platform reads (RLE4 and RLE8 with every escape, bit
// fields of 16 and 32 bits, OS/2 headers, short 1- and 4-bit palettes, top-down rows), asks
// the platform's own picture loading (the oracle program under Wine) for their pixels and
// compares them with what our decoder gives, pixel for pixel.
//
//   oracle_bmp_check --wine WINE --oracle EXE --prefix DIR --work DIR [--seed N]
//   oracle_bmp_check --skip REASON      (exits 77: the test is skipped)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/wine_oracle.h"
#include "toolkit/picture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Tests our BMP decoder against the platform's on generated files. MakeVariants fills each file
// with random rows or a random RLE stream, which Assemble wraps in header, masks and palette. main
// writes the files, sends their names to the oracle in one batch and turns our decoder's result
// into the same kind of text line for comparison. Files and answers are matched by index, so both
// must keep the order of the variants. The random draws all come from one seeded generator, so an
// added draw changes the files made after it.
uint32_t R(std::mt19937& rng) {
    return static_cast<uint32_t>(rng());
}

void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

// What the platform's answer is held to. Wine, the platform here, leaves the pixels of a
// top-down picture and the colour table of an OS/2 palette picture unread (real systems read
// both), and refuses the 56-byte header that earlier versions of this program read: those
// answers are listed, not compared.
enum class Compare { Exact, WineMisreads, WineRefuses };

struct Variant {
    std::string kind;
    Bytes bytes;
    Compare compare = Compare::Exact;
};

// One BMP: an info header of headerSize bytes (12 for OS/2), an optional mask block, the
// palette and the pixel data.
Bytes Assemble(uint32_t headerSize, int32_t width, int32_t height, uint32_t bpp,
               uint32_t compression, const std::vector<uint32_t>& palette, uint32_t coloursUsed,
               const std::vector<uint32_t>& masks, const Bytes& pixels) {
    Bytes info;
    // The OS/2 header has 16-bit sizes and no fields for compression, colour count or masks, so
    // those arguments are not used here.
    if (headerSize == 12) {
        put32(info, 12);
        put16(info, static_cast<uint32_t>(width));
        put16(info, static_cast<uint32_t>(height));
        put16(info, 1);
        put16(info, bpp);
    } else {
        put32(info, headerSize);
        put32(info, static_cast<uint32_t>(width));
        put32(info, static_cast<uint32_t>(height));
        put16(info, 1);
        put16(info, bpp);
        put32(info, compression);
        put32(info, static_cast<uint32_t>(pixels.size()));
        put32(info, 2835);
        put32(info, 2835);
        put32(info, coloursUsed);
        // This field completes 40 bytes, so the loop below adds nothing for a 40-byte header and,
        // with masks given, four words for a 56-byte one: three masks and a zero.
        put32(info, 0);
        // The longer headers carry the masks themselves.
        for (size_t i = 0; info.size() < headerSize; ++i)
            put32(info, headerSize > 40 && i < masks.size() ? masks[i] : 0);
        if (headerSize == 40)
            for (uint32_t m : masks) put32(info, m);
    }
    Bytes table;
    for (uint32_t c : palette) {
        table.push_back(static_cast<uint8_t>(c));
        table.push_back(static_cast<uint8_t>(c >> 8));
        table.push_back(static_cast<uint8_t>(c >> 16));
        if (headerSize != 12) table.push_back(0);
    }
    Bytes file = {'B', 'M'};
    // info already includes the mask block. With a 40-byte header and 16 colours the pixels begin
    // at 14 + 40 + 64 = 118.
    const auto offset = static_cast<uint32_t>(14 + info.size() + table.size());
    put32(file, offset + static_cast<uint32_t>(pixels.size()));
    put32(file, 0);
    put32(file, offset);
    file.insert(file.end(), info.begin(), info.end());
    file.insert(file.end(), table.begin(), table.end());
    file.insert(file.end(), pixels.begin(), pixels.end());
    return file;
}

std::vector<uint32_t> RandomPalette(std::mt19937& rng, size_t n) {
    std::vector<uint32_t> p(n);
    for (uint32_t& c : p) c = R(rng) & 0xFFFFFF;
    return p;
}

// Uncompressed rows of random indices or colours.
Bytes RandomRows(std::mt19937& rng, int32_t width, int32_t height, uint32_t bpp,
                 uint32_t indexLimit) {
    // Rows are padded to four bytes: 9 pixels of 4 bits are 36 bits, (36 + 31) / 32 = 2 words, 8
    // bytes.
    const size_t stride = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
    Bytes b(stride * static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = b.data() + stride * static_cast<size_t>(y);
        // Deeper pixels are plain bytes with no palette. Leaving early here also keeps the modulo
        // below from an indexLimit of 0, which the callers pass for these depths.
        if (bpp > 8) {
            for (size_t i = 0; i < static_cast<size_t>(width) * bpp / 8; ++i)
                row[i] = static_cast<uint8_t>(R(rng));
            continue;
        }
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t v = R(rng) % indexLimit;
            const size_t bit = static_cast<size_t>(x) * bpp;
            // The leftmost pixel takes the high bits: at 4 bits a pixel, x = 0 is shifted by 4 and
            // x = 1 by 0. The OR relies on the buffer starting as zeros.
            row[bit / 8] |= static_cast<uint8_t>(v << (8 - bpp - bit % 8));
        }
    }
    return b;
}

// An RLE stream of random runs, literal stretches, jumps and ends of line; it may end the
// picture early. With overrun, some runs go past the right edge.
Bytes RandomRle(std::mt19937& rng, int32_t width, int32_t height, bool four, uint32_t indexLimit,
                bool overrun) {
    Bytes b;
    int32_t x = 0;
    int32_t y = 0;
    auto index = [&] { return R(rng) % indexLimit; };
    auto pair = [&] { return four ? (index() << 4 | index()) : index(); };
    while (y < height) {
        const int32_t left = width - x;
        const uint32_t op = R(rng) % 10;
        // left is negative after a run past the edge, so this test also brings such a row to its
        // end.
        if (left <= 0 || op == 0) {
            b.insert(b.end(), {0, 0});  // end of line
            x = 0;
            ++y;
        } else if (op == 1 && y + 1 < height) {
            // The jump covers 0 to left columns and 0 or 1 rows. With the test on y above, it goes
            // at most to the right edge and never below the last row.
            const auto dx = static_cast<uint8_t>(R(rng) % static_cast<uint32_t>(left + 1));
            const auto dy = static_cast<uint8_t>(R(rng) % 2);
            b.insert(b.end(), {0, 2, dx, dy});
            x += dx;
            y += dy;
        } else if (op == 2 && R(rng) % 30 == 0) {
            break;  // end of picture early
        } else if (op < 6 && left >= 3) {
            // Counts 0, 1 and 2 after a zero byte are the escapes for end of line, end of picture
            // and jump, so a literal stretch has at least 3 pixels. With 10 pixels left and no
            // overrun, n is 3 + (0 to 7), so 3 to 10.
            const int32_t most = overrun ? left + 5 : left;
            const auto n =
                static_cast<uint8_t>(3 + R(rng) % static_cast<uint32_t>(std::min(most, 40) - 2));
            b.insert(b.end(), {0, n});
            const size_t bytes = four ? (n + 1u) / 2 : n;
            for (size_t i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(pair()));
            // Literal data is padded to an even length: 5 pixels of RLE4 take 3 bytes and one more
            // of padding.
            if (bytes % 2 != 0) b.push_back(0);
            x += n;
        } else {
            const int32_t most = overrun ? left + 5 : left;
            const auto n =
                static_cast<uint8_t>(1 + R(rng) % static_cast<uint32_t>(std::min(most, 60)));
            b.insert(b.end(), {n, static_cast<uint8_t>(pair())});
            x += n;
        }
    }
    // Both ways out of the loop lead here, so the stream closes with the end-of-picture mark even
    // after an early break.
    b.insert(b.end(), {0, 1});
    return b;
}

std::vector<Variant> MakeVariants(std::mt19937& rng) {
    std::vector<Variant> v;
    auto size = [&rng](int32_t most) { return 1 + static_cast<int32_t>(R(rng) % most); };
    // Even files are RLE4 and odd ones RLE8; the last ten of the 40 may have runs past the right
    // edge.
    for (int i = 0; i < 40; ++i) {
        const bool four = i % 2 == 0;
        const int32_t w = size(40);
        const int32_t h = size(20);
        const uint32_t colours = four ? 2 + R(rng) % 15 : 2 + R(rng) % 255;
        // A stored colour count of 0 means the full palette of the depth. About a third of the
        // files use it, and then the palette has 16 or 256 entries; limit keeps the indices within
        // the palette in both cases.
        const uint32_t used = R(rng) % 3 == 0 ? 0 : colours;
        const uint32_t limit = used == 0 ? (four ? 16 : 256) : colours;
        const bool overrun = i >= 30;
        v.push_back({std::string(four ? "rle4" : "rle8") + (overrun ? " past the edge" : ""),
                     Assemble(40, w, h, four ? 4 : 8, four ? 2 : 1,
                              RandomPalette(rng, used == 0 ? (four ? 16 : 256) : colours), used, {},
                              RandomRle(rng, w, h, four, limit, overrun))});
    }
    // Masks for red, green and blue, with channels of 2 to 6 bits and one set with red in the low
    // bits, so the decoder must both shift and scale.
    const std::vector<std::vector<uint32_t>> masks16 = {{0xF800, 0x07E0, 0x001F},
                                                        {0x7C00, 0x03E0, 0x001F},
                                                        {0x0F00, 0x00F0, 0x000F},
                                                        {0x001F, 0x07E0, 0xF800},
                                                        {0xE000, 0x1C00, 0x0300}};
    const std::vector<std::vector<uint32_t>> masks32 = {{0xFF0000, 0x00FF00, 0x0000FF},
                                                        {0x0000FF, 0x00FF00, 0xFF0000},
                                                        {0x3FF00000, 0x000FFC00, 0x000003FF},
                                                        {0xFF000000, 0x00FF0000, 0x0000FF00}};
    for (uint32_t header : {40u, 56u, 108u, 124u}) {
        for (const auto& m : masks16) {
            const int32_t w = size(30);
            const int32_t h = size(12);
            v.push_back({"bitfields16 header " + std::to_string(header),
                         Assemble(header, w, h, 16, 3, {}, 0, m, RandomRows(rng, w, h, 16, 0)),
                         header == 56 ? Compare::WineRefuses : Compare::Exact});
        }
        for (const auto& m : masks32) {
            const int32_t w = size(30);
            const int32_t h = size(12);
            v.push_back({"bitfields32 header " + std::to_string(header),
                         Assemble(header, w, h, 32, 3, {}, 0, m, RandomRows(rng, w, h, 32, 0)),
                         header == 56 ? Compare::WineRefuses : Compare::Exact});
        }
    }
    for (uint32_t bpp : {16u, 24u, 32u}) {
        const int32_t w = size(30);
        const int32_t h = size(12);
        v.push_back({"rgb" + std::to_string(bpp),
                     Assemble(40, w, h, bpp, 0, {}, 0, {}, RandomRows(rng, w, h, bpp, 0))});
        v.push_back({"rgb" + std::to_string(bpp) + " top-down",
                     Assemble(40, w, -h, bpp, 0, {}, 0, {}, RandomRows(rng, w, h, bpp, 0)),
                     Compare::WineMisreads});
    }
    for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
        for (int i = 0; i < 3; ++i) {
            const int32_t w = size(40);
            const int32_t h = size(12);
            // The OS/2 header can't state a colour count, so the palette is full: 2, 16 or 256
            // entries, and none at 24 bits.
            const size_t n = bpp <= 8 ? size_t{1} << bpp : 0;
            v.push_back({"os2 core " + std::to_string(bpp),
                         Assemble(12, w, h, bpp, 0, RandomPalette(rng, n), 0, {},
                                  RandomRows(rng, w, h, bpp, bpp <= 8 ? 1u << bpp : 0)),
                         bpp <= 8 ? Compare::WineMisreads : Compare::Exact});
        }
    }
    for (uint32_t bpp : {1u, 4u, 8u}) {
        for (int i = 0; i < 4; ++i) {
            const int32_t w = size(40);
            const int32_t h = size(12);
            const uint32_t most = 1u << bpp;
            // The general formula gives 2 to 16 or 2 to 256 colours. For 1 bit it could only give
            // 2, so that depth has its own case, which also makes palettes of one entry.
            const uint32_t colours = bpp == 1 ? 1 + R(rng) % 2 : 2 + R(rng) % (most - 1);
            const bool topDown = i % 2 == 1;
            v.push_back({"palette " + std::to_string(bpp) + (topDown ? " top-down" : ""),
                         Assemble(40, w, topDown ? -h : h, bpp, 0, RandomPalette(rng, colours),
                                  colours, {}, RandomRows(rng, w, h, bpp, colours)),
                         topDown ? Compare::WineMisreads : Compare::Exact});
        }
    }
    return v;
}

std::string OurAnswer(const Bytes& bytes) {
    tk::Image img;
    if (!tk::DecodePicture(bytes, tk::kTransparentKey, img).ok) return "FAIL";
    std::ostringstream out;
    out << "OK " << img.width << " " << img.height << " ";
    char hex[8];
    for (tk::Pixel p : img.pixels) {
        // The mask keeps the output to six digits a pixel, like the oracle's, and hex has room for
        // them and the closing zero.
        std::snprintf(hex, sizeof hex, "%06x", p & 0xFFFFFFu);
        out << hex;
    }
    return out.str();
}

std::string shorten(const std::string& s) {
    return s.size() > 200 ? s.substr(0, 200) + "..." : s;
}

}  // namespace

int main(int argc, char** argv) {
    testsupport::OracleRun run;
    if (const std::optional<int> end = testsupport::ReadOracleArgs(argc, argv, run)) return *end;
    const unsigned seed = run.seed(20261220u);
    std::mt19937 rng(seed);
    const std::vector<Variant> variants = MakeVariants(rng);

    const std::string folder = run.work + "/oracle_bmp_files";
    std::filesystem::create_directories(folder);
    std::vector<std::string> questions;
    for (size_t i = 0; i < variants.size(); ++i) {
        const std::string name = folder + "/" + std::to_string(i) + ".bmp";
        // f is closed at the end of each turn, so the files are written out before the oracle is
        // asked.
        std::ofstream f(name, std::ios::binary);
        f.write(reinterpret_cast<const char*>(variants[i].bytes.data()),
                static_cast<std::streamsize>(variants[i].bytes.size()));
        questions.push_back("Z:" + name);  // Wine's drive for the host's root
    }
    const std::optional<std::vector<std::string>> answered =
        testsupport::AskOracle(run, "oracle_bmp", questions, "files");
    if (!answered) return 1;
    const std::vector<std::string>& lines = *answered;
    std::map<std::string, std::pair<int, int>> tally;
    int failures = 0;
    int notCompared = 0;
    for (size_t i = 0; i < variants.size(); ++i) {
        auto& t = tally[variants[i].kind];
        ++t.first;
        const std::string ours = OurAnswer(variants[i].bytes);
        // The whole text is compared, so FAIL on both sides counts as identical.
        if (ours == lines[i]) {
            ++t.second;
            continue;
        }
        // For WineMisreads any difference is excused. For WineRefuses only a FAIL is: if Wine
        // gives pixels for such a file, a difference counts as a mismatch.
        if (variants[i].compare == Compare::WineMisreads ||
            (variants[i].compare == Compare::WineRefuses && lines[i] == "FAIL")) {
            ++notCompared;
            continue;
        }
        if (++failures <= 10) {
            std::cout << "MISMATCH file " << folder << "/" << i << ".bmp (" << variants[i].kind
                      << ", seed " << seed << ")\n"
                      << "  platform: " << shorten(lines[i]) << "\n"
                      << "  ours:     " << shorten(ours) << "\n";
        }
    }
    for (const auto& [kind, t] : tally)
        std::cout << kind << ": " << t.first << " files, " << t.second << " identical\n";
    std::cout << variants.size() << " files, " << failures << " mismatches, " << notCompared
              << " that Wine misreads or refuses not compared\n";
    return failures == 0 ? 0 : 1;
}
