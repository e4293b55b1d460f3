/*
 * Draws a folder report as one picture and writes it as PNG. DrawSheet works in two passes: it
 * first shrinks the frames and wraps all texts, because the cell, heading and sheet sizes follow
 * from them, and then paints the heading and the grid into an image of that size. drawFrame scans
 * each picture's region again to know which pixels are shown. WriteSheet encodes the result and
 * hands it to WriteThroughTemporary, so a failed run does not leave half a picture.
 */
#include "tools/pakilo-check/set_sheet.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "region/picture_scan.h"
#include "tools/pakilo-check/native_files.h"
#include "tools/pakilo-check/tiny_font.h"

namespace pakilo_check {

namespace {

// Layout sizes in pixels. kGap separates the cells in both directions and also the heading from
// the grid.
constexpr int32_t kMargin = 12;
constexpr int32_t kGap = 16;
constexpr int32_t kMinCellWidth = 108;
constexpr int32_t kChecker = 8;
// Colours are 0xRRGGBB, the form that put takes apart.
constexpr uint32_t kSheetColour = 0xE4E4E4;
constexpr uint32_t kCheckLight = 0xFFFFFF;
constexpr uint32_t kCheckDark = 0xC8C8C8;
constexpr uint32_t kEdgeColour = 0xFF1E8C;
constexpr uint32_t kTextColour = 0x202020;
constexpr uint32_t kProblemColour = 0xC00000;
constexpr uint32_t kOkColour = 0x107010;

// Pixels outside the image are dropped, so callers may draw across its border. The pixel becomes
// opaque: 0xFF1E8C is stored as 255, 30, 140, 255.
void put(RgbaImage& img, int32_t x, int32_t y, uint32_t rgb) {
    if (x < 0 || y < 0 || x >= img.width || y >= img.height) return;
    uint8_t* p = img.at(x, y);
    p[0] = static_cast<uint8_t>(rgb >> 16);
    p[1] = static_cast<uint8_t>(rgb >> 8);
    p[2] = static_cast<uint8_t>(rgb);
    p[3] = 255;
}

// Takes one glyph per byte and does not break lines, so names go through AsciiName and wrap first.
// Only the set pixels of a glyph are painted; the background shows through the rest.
void text(RgbaImage& img, int32_t x, int32_t y, const std::string& s, uint32_t rgb, int scale = 1) {
    for (size_t i = 0; i < s.size(); ++i) {
        for (int gy = 0; gy < kGlyphHeight; ++gy) {
            for (int gx = 0; gx < kGlyphWidth; ++gx) {
                if (!GlyphPixel(s[i], gx, gy)) continue;
                for (int sy = 0; sy < scale; ++sy)
                    for (int sx = 0; sx < scale; ++sx)
                        put(img,
                            x + static_cast<int32_t>(i) * kCharAdvance * scale + gx * scale + sx,
                            y + gy * scale + sy, rgb);
            }
        }
    }
}

// Breaks text into lines of at most width characters, at spaces where it can.
std::vector<std::string> wrap(const std::string& s, size_t width) {
    std::vector<std::string> lines;
    std::string rest = s;
    while (rest.size() > width) {
        // The search may find a space at index width itself, since the line before it is then
        // exactly width long: "too complex: 5" at width 12 gives "too complex:" and "5".
        size_t cut = rest.rfind(' ', width);
        // Without a usable space the text is cut in mid-word. This also keeps the loop moving,
        // provided that width is at least 1.
        if (cut == std::string::npos || cut == 0) cut = width;
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut);
        while (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    }
    // An empty text still gives one empty line, so the result has at least one element.
    if (!rest.empty() || lines.empty()) lines.push_back(rest);
    return lines;
}

// The problems in a few words each, for a label under the frame.
std::string shortWords(const FolderReport& report, const PictureRow& row, Problem p) {
    const PictureCheck& c = row.check;
    switch (p) {
        case Problem::Unreadable:
            return "unreadable";
        case Problem::TooComplex:
            return "too complex: " + std::to_string(c.rects) + " rectangles";
        case Problem::NotLoaded:
            return "not loaded: beyond the " + std::to_string(kMaxFrames) + "st";
        case Problem::EmptyOutline:
            return "invisible: no outline";
        case Problem::KeyDiffers:
            return "box: key " + ColourText(c.key) + " not " + ColourText(report.setKey);
        case Problem::KeyNotExact:
            return "fringe: " + std::to_string(c.nearKey) + " pixels near the key";
        case Problem::FirstFrameOnly:
            return "first of " + std::to_string(c.gifFrames) + " GIF frames only";
        // These have no short wording here and get their problem code after the switch.
        case Problem::NotAFrameFormat:
        case Problem::NameOrder:
            break;
    }
    return ProblemCode(p);
}

// A frame as drawn: its pixels and which of them the outline holds, at the sheet's scale.
struct DrawnFrame {
    // Both vectors run row by row and have width * height elements. A colour counts only where
    // inside is true, and width 0 means that there is nothing to draw.
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> colour;
    std::vector<bool> inside;
};

DrawnFrame drawFrame(const PictureCheck& c) {
    DrawnFrame d;
    const tk::Image& img = c.image;
    if (img.empty()) return d;
    std::vector<bool> mask(img.pixels.size(), false);
    const tk::Region region = pakilo::ScanPictureRegion(img);
    for (const tk::Rect& r : region.rects()) {
        // Clipped to the picture so that the index into mask stays in range; the right and bottom
        // edges of a rectangle are exclusive.
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, img.height); ++y)
            for (int32_t x = std::max(r.left, 0); x < std::min(r.right, img.width); ++x)
                mask[static_cast<size_t>(y) * img.width + x] = true;
    }
    const int32_t side = std::max(img.width, img.height);
    d.width = img.width;
    d.height = img.height;
    // Only larger pictures are scaled, so that the longer side becomes kSheetFrameSide; smaller
    // ones keep their size. The products are 64-bit to avoid overflow, and a very thin picture
    // keeps at least one pixel.
    if (side > kSheetFrameSide) {
        d.width =
            std::max<int32_t>(1, static_cast<int32_t>(int64_t{img.width} * kSheetFrameSide / side));
        d.height = std::max<int32_t>(
            1, static_cast<int32_t>(int64_t{img.height} * kSheetFrameSide / side));
    }
    d.colour.assign(static_cast<size_t>(d.width) * d.height, 0);
    d.inside.assign(d.colour.size(), false);
    // Each drawn pixel stands for a box of source pixels: inside when half of them are,
    // in the mean colour of those that are.
    for (int32_t y = 0; y < d.height; ++y) {
        // Each box begins where the one before it ends, so every source row is used once: 10 rows
        // drawn as 4 give 0-2, 2-5, 5-7 and 7-10. At full size each box is a single pixel.
        const int32_t y0 = static_cast<int32_t>(int64_t{y} * img.height / d.height);
        const int32_t y1 =
            std::max(y0 + 1, static_cast<int32_t>(int64_t{y + 1} * img.height / d.height));
        for (int32_t x = 0; x < d.width; ++x) {
            const int32_t x0 = static_cast<int32_t>(int64_t{x} * img.width / d.width);
            const int32_t x1 =
                std::max(x0 + 1, static_cast<int32_t>(int64_t{x + 1} * img.width / d.width));
            uint64_t r = 0, g = 0, b = 0, in = 0, all = 0;
            for (int32_t sy = y0; sy < y1; ++sy) {
                for (int32_t sx = x0; sx < x1; ++sx) {
                    ++all;
                    if (!mask[static_cast<size_t>(sy) * img.width + sx]) continue;
                    const tk::Pixel p = img.at(sx, sy);
                    r += tk::red(p);
                    g += tk::green(p);
                    b += tk::blue(p);
                    ++in;
                }
            }
            const size_t at = static_cast<size_t>(y) * d.width + x;
            // A box of four with two inside pixels is drawn, with one it is not. Pixels outside
            // the outline are left out of the mean, so the key colour does not tint the edges.
            if (in * 2 >= all && in > 0) {
                d.inside[at] = true;
                d.colour[at] = static_cast<uint32_t>((r / in) << 16 | (g / in) << 8 | (b / in));
            }
        }
    }
    return d;
}

struct Cell {
    DrawnFrame frame;
    std::vector<std::pair<std::string, uint32_t>> lines;
};

}  // namespace

std::string AsciiName(const std::string& name) {
    const std::string escaped = EscapedName(name);
    std::string out;
    for (size_t i = 0; i < escaped.size();) {
        const auto c = static_cast<unsigned char>(escaped[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte tells the length. A continuation byte in this place gets length 1, which
        // the test below treats as invalid.
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        uint32_t cp = len == 4 ? c & 0x07u : len == 3 ? c & 0x0Fu : c & 0x1Fu;
        bool valid = len > 1 && i + len <= escaped.size();
        for (size_t k = 1; valid && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(escaped[i + k]);
            if ((cc & 0xC0) != 0x80) valid = false;
            cp = cp << 6 | (cc & 0x3Fu);
        }
        char hex[16];
        if (valid) {
            // Four digits are the minimum, so code points above FFFF print with five or six; the
            // buffer has room for them.
            std::snprintf(hex, sizeof hex, "\\u%04X", cp);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            // Only the bad byte is passed over, so that the text after it is not lost: C3 41
            // becomes "\xC3A".
            len = 1;
        }
        out += hex;
        i += len;
    }
    return out;
}

RgbaImage DrawSheet(const FolderReport& report) {
    std::vector<Cell> cells;
    int32_t frameW = 0;
    int32_t frameH = 0;
    for (const PictureRow& row : report.pictures) {
        Cell cell;
        // cells and report.pictures share their index, which the label loop below relies on.
        cell.frame = drawFrame(row.check);
        frameW = std::max(frameW, cell.frame.width);
        frameH = std::max(frameH, cell.frame.height);
        cells.push_back(std::move(cell));
    }
    // Room for the edge drawn around the outline, one pixel on each side.
    const int32_t cellW = std::max(kMinCellWidth, frameW + 2);
    // At least 16 high, the size of the cross that stands for a picture without pixels.
    const int32_t areaH = std::max<int32_t>(frameH, 16) + 2;
    const size_t chars = static_cast<size_t>(cellW / kCharAdvance);
    size_t labelLines = 1;
    for (size_t i = 0; i < cells.size(); ++i) {
        const PictureRow& row = report.pictures[i];
        auto& lines = cells[i].lines;
        for (const std::string& l : wrap(std::to_string(i + 1) + "  " + AsciiName(row.file), chars))
            lines.emplace_back(l, kTextColour);
        if (row.usable()) lines.emplace_back("ok", kOkColour);
        for (const Problem p : row.problems)
            for (const std::string& l : wrap(shortWords(report, row, p), chars))
                lines.emplace_back(l, kProblemColour);
        // The tallest label sets the height for all cells, so the rows of the grid stay even.
        labelLines = std::max(labelLines, lines.size());
    }
    const int32_t cellH = areaH + 4 + static_cast<int32_t>(labelLines) * kLineHeight;
    const int32_t count = static_cast<int32_t>(cells.size());
    // n columns need n cells and n - 1 gaps; adding one gap to the room makes each column cost
    // cellW + kGap. With cells of 108, three need 3 * 108 + 2 * 16 = 356, and 356 + 16 = 3 * 124.
    // The lower bound 1 keeps the division below valid when a cell is too wide or the folder is
    // empty.
    const int32_t columns = std::clamp<int32_t>(
        (kSheetMaxWidth - 2 * kMargin + kGap) / (cellW + kGap), 1, std::max(count, 1));
    // Rounds up: 7 pictures in 3 columns take (7 + 2) / 3 = 3 rows, and no pictures take none.
    const int32_t rows = (count + columns - 1) / columns;
    const int32_t width = std::max<int32_t>(2 * kMargin + columns * cellW + (columns - 1) * kGap,
                                            2 * kMargin + kMinCellWidth * 2);

    // The heading: the folder, the summary, the set's problems and the files it skips.
    const size_t headChars = static_cast<size_t>((width - 2 * kMargin) / kCharAdvance);
    std::vector<std::pair<std::string, uint32_t>> head;
    size_t usable = 0;
    for (const PictureRow& row : report.pictures) usable += row.usable() ? 1 : 0;
    const std::string summary = std::to_string(count) +
                                (count == 1 ? " picture, " : " pictures, ") +
                                std::to_string(usable) + " usable";
    for (const std::string& l : wrap(summary, headChars)) head.emplace_back(l, kTextColour);
    for (const Problem p : report.problems)
        for (const std::string& l : wrap(AsciiName(SetProblemWords(report, p)), headChars))
            head.emplace_back(l, kProblemColour);
    for (const SkippedFile& s : report.skipped)
        for (const std::string& l :
             wrap("skipped: " + AsciiName(s.file) + " (" + s.format + " is not loaded)", headChars))
            head.emplace_back(l, kProblemColour);
    // The folder's own name large, its whole path small beneath.
    std::string folderName = report.folder;
    while (folderName.size() > 1 && folderName.back() == '/') folderName.pop_back();
    if (const size_t slash = folderName.rfind('/');
        slash != std::string::npos && slash + 1 < folderName.size())
        folderName = folderName.substr(slash + 1);
    // The title is drawn at scale 2, so half as many characters fit on a line.
    const std::vector<std::string> title = wrap(
        AsciiName(folderName), static_cast<size_t>((width - 2 * kMargin) / (2 * kCharAdvance)));
    const std::vector<std::string> pathLines = folderName == report.folder
                                                   ? std::vector<std::string>{}
                                                   : wrap(AsciiName(report.folder), headChars);
    // Inserted at the front from last to first, so the path lines come out in reading order above
    // the summary.
    for (size_t k = pathLines.size(); k-- > 0;)
        head.insert(head.begin(), {pathLines[k], kTextColour});
    const int32_t titleH = static_cast<int32_t>(title.size()) * 2 * kLineHeight;
    const int32_t headH = titleH + static_cast<int32_t>(head.size()) * kLineHeight + kGap;
    // Has to add up to what the drawing below uses; put would silently cut off whatever lies
    // beyond it.
    const int32_t height = kMargin + headH + rows * cellH + std::max(rows - 1, 0) * kGap + kMargin;

    RgbaImage sheet(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) put(sheet, x, y, kSheetColour);
    int32_t y = kMargin;
    for (const std::string& l : title) {
        text(sheet, kMargin, y, l, kTextColour, 2);
        y += 2 * kLineHeight;
    }
    for (const auto& [l, colour] : head) {
        text(sheet, kMargin, y, l, colour);
        y += kLineHeight;
    }
    // Taken from headH and not from y, because headH also holds the gap below the heading.
    const int32_t gridTop = kMargin + headH;
    for (int32_t i = 0; i < count; ++i) {
        const Cell& cell = cells[static_cast<size_t>(i)];
        // The grid fills row by row: with 3 columns, picture index 4 is in column 1 of row 1, both
        // counted from 0.
        const int32_t cx = kMargin + (i % columns) * (cellW + kGap);
        const int32_t cy = gridTop + (i / columns) * (cellH + kGap);
        const DrawnFrame& f = cell.frame;
        // The frame's own area one pixel larger on each side, so that the edge shows.
        const int32_t fx = cx + 1;
        const int32_t fy = cy + 1;
        if (f.width == 0) {
            for (int32_t k = 0; k < 16; ++k) {  // a cross where nothing can be shown
                put(sheet, fx + k, fy + k, kProblemColour);
                put(sheet, fx + 15 - k, fy + k, kProblemColour);
            }
        }
        // Answers false outside the frame, so the edge test can ask for neighbours beyond the
        // border.
        auto insideAt = [&f](int32_t x, int32_t yy) {
            return x >= 0 && yy >= 0 && x < f.width && yy < f.height &&
                   f.inside[static_cast<size_t>(yy) * f.width + x];
        };
        // Runs one pixel past the frame on each side, so an outline that touches the picture's
        // border still gets its edge.
        for (int32_t yy = -1; yy <= f.height && f.width > 0; ++yy) {
            for (int32_t x = -1; x <= f.width; ++x) {
                uint32_t c = 0;
                // The order of the tests matters: a shown pixel keeps its colour, the edge lies
                // just outside it, and only what is left gets the checkerboard. Neighbours are
                // taken in four directions, so a diagonal contact draws no edge.
                if (insideAt(x, yy)) {
                    c = f.colour[static_cast<size_t>(yy) * f.width + x];
                } else if (insideAt(x - 1, yy) || insideAt(x + 1, yy) || insideAt(x, yy - 1) ||
                           insideAt(x, yy + 1)) {
                    c = kEdgeColour;
                } else if (x < 0 || yy < 0 || x == f.width || yy == f.height) {
                    continue;  // the margin keeps the sheet's colour where no edge runs
                } else {
                    // Coordinates are not negative here, as the test before has skipped them. At x
                    // = 9, yy = 3 the sum is 1 + 0, a dark square.
                    c = ((x / kChecker) + (yy / kChecker)) % 2 == 0 ? kCheckLight : kCheckDark;
                }
                put(sheet, fx + x, fy + yy, c);
            }
        }
        // Measured from the common area height and not from this frame's own, so the labels of a
        // row line up.
        int32_t ty = cy + areaH + 4;
        for (const auto& [l, colour] : cell.lines) {
            text(sheet, cx, ty, l, colour);
            ty += kLineHeight;
        }
    }
    return sheet;
}

tk::Status WriteSheet(const FolderReport& report, const std::filesystem::path& file) {
    const std::vector<uint8_t> png = EncodePng(DrawSheet(report));
    // An empty result is taken as a failed encoding, and the target file is left untouched.
    if (png.empty()) return tk::Status::failure("cannot encode the sheet as PNG");
    return WriteThroughTemporary(file, png);
}

}  // namespace pakilo_check
