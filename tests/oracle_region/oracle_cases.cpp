/*
 * Makes questions about regions for an outside oracle and stores beside each the answer our own
 * region code gives. A question is one text line whose first letter names the operation, followed
 * by plain numbers or hex bytes. The answer is usually the region's serialised data in hex, or a
 * word for failure, so two regions can be compared as text. The shapes come from the random engine
 * passed in, so the order of calls and draws decides the cases; the large pictures have an engine
 * of their own.
 */
#include "oracle_cases.h"

#include <algorithm>
#include <cstdio>

#include "toolkit/gdi_region.h"
#include "toolkit/types.h"

namespace oracle {
namespace {

using tk::Point;
using tk::Rect;

// Both ends are included, so pick(rng, 0, 3) has four outcomes and equals 0 one time in four. lo
// must not exceed hi.
int32_t pick(std::mt19937& rng, int32_t lo, int32_t hi) {
    return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
}

// No bytes give an empty string here; recordCase puts a dash in its place so that the question
// keeps its number of fields.
std::string hex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        s += kDigits[b >> 4];
        s += kDigits[b & 15];
    }
    return s;
}

std::vector<uint8_t> dataOf(const tk::Region& region) {
    // The first call has no buffer and returns the size needed; the second fills a vector of
    // exactly that size.
    std::vector<uint8_t> bytes(tk::GetRegionData(region, 0, nullptr));
    tk::GetRegionData(region, static_cast<uint32_t>(bytes.size()), bytes.data());
    return bytes;
}

// A region that could not be created becomes the failure answer, while one that exists but is
// empty is still serialised.
std::string answerFor(const std::optional<tk::Region>& region) {
    if (!region) return answerLine(nullptr);
    const auto bytes = dataOf(*region);
    return answerLine(&bytes);
}

// The polygon question and our answer for a list of polygons.
Case polygonCase(std::string kind, const std::vector<Point>& pts,
                 const std::vector<int32_t>& counts, int fillMode, Compare compare) {
    Case c{std::move(kind), {}, {}, compare};
    // The order is mode, number of polygons, points in each, total points, then the coordinates. A
    // single rectangle reads "P mode 1 4 4" and eight numbers.
    c.question = "P " + std::to_string(fillMode) + " " + std::to_string(counts.size());
    for (int32_t n : counts) c.question += " " + std::to_string(n);
    c.question += " " + std::to_string(pts.size());
    for (const Point& p : pts) c.question += " " + std::to_string(p.x) + " " + std::to_string(p.y);
    c.ours = answerFor(tk::CreatePolyPolygonRgn(pts, counts, fillMode));
    return c;
}

// Stores the low byte first, as the Windows record has it, so 32 becomes 20 00 00 00. There is no
// bounds check: the caller must have four bytes at that offset.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// byteCount is what the call is told and may be smaller than the buffer; the question carries
// both, so the oracle can pass the same pair.
Case recordCase(std::string kind, uint32_t byteCount, const std::vector<uint8_t>& bytes) {
    Case c{std::move(kind), {}, {}, Compare::Exact};
    c.question = "E " + std::to_string(byteCount) + " " + (bytes.empty() ? "-" : hex(bytes));
    c.ours = answerFor(tk::ExtCreateRegion(byteCount, bytes.data()));
    return c;
}

// The count in front tells a reader where the list ends, which the union question needs because
// two lists follow each other. An empty list is just "0".
std::string rectList(const std::vector<Rect>& rects) {
    std::string s = std::to_string(rects.size());
    for (const Rect& r : rects) {
        s += " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
             std::to_string(r.right) + " " + std::to_string(r.bottom);
    }
    return s;
}

// What the oracle makes of a rectangle list: a well-formed record through ExtCreateRegion.
tk::Region regionOfList(const std::vector<Rect>& rects) {
    // A record is a 32-byte header and 16 bytes per rectangle. Two rectangles make 64 bytes, with
    // the corners starting at offsets 32 and 48.
    std::vector<uint8_t> bytes(32 + 16 * rects.size(), 0);
    // The header begins with its own size, the type 1 for rectangles, the number of rectangles and
    // their size in bytes. The bounding rectangle at offsets 16 to 31 stays zero.
    put32(bytes, 0, 32);
    put32(bytes, 4, 1);
    put32(bytes, 8, static_cast<uint32_t>(rects.size()));
    put32(bytes, 12, static_cast<uint32_t>(16 * rects.size()));
    for (size_t i = 0; i < rects.size(); ++i) {
        put32(bytes, 32 + 16 * i, static_cast<uint32_t>(rects[i].left));
        put32(bytes, 36 + 16 * i, static_cast<uint32_t>(rects[i].top));
        put32(bytes, 40 + 16 * i, static_cast<uint32_t>(rects[i].right));
        put32(bytes, 44 + 16 * i, static_cast<uint32_t>(rects[i].bottom));
    }
    auto r = tk::ExtCreateRegion(static_cast<uint32_t>(bytes.size()), bytes.data());
    // If the record is refused, the caller goes on with an empty region.
    return r ? *r : tk::Region{};
}

// The four corners are drawn independently, so right may lie left of left. The braces fix the
// order of the draws as left, top, right, bottom; passing them as function arguments would leave
// it open.
std::vector<Rect> randomRects(std::mt19937& rng, int count, int32_t lo, int32_t hi) {
    std::vector<Rect> rects;
    for (int i = 0; i < count; ++i) {
        // Raw corners: inverted and empty rectangles are part of what is asked.
        rects.push_back(
            {pick(rng, lo, hi), pick(rng, lo, hi), pick(rng, lo, hi), pick(rng, lo, hi)});
    }
    return rects;
}

// The polygons of the picture scan: the zero-width polygon of the run open at column 0,
// then one polygon per run.
void scan(const tk::Image& image, std::vector<Point>& pts, std::vector<int32_t>& counts) {
    const tk::Pixel key = image.at(0, 0);
    // A value of -1 means that no run is open. The start value 0 pretends one is: the first pixel
    // equals the key by definition, so it closes that run at once and emits a polygon from column
    // 0 to column 0.
    int32_t runStart = 0;
    auto emit = [&](int32_t s, int32_t e, int32_t y) {
        // The end column is exclusive and the box is one row high. Ink in columns 1 and 2 gives
        // corners at x = 1 and x = 3.
        pts.insert(pts.end(), {{s, y}, {e, y}, {e, y + 1}, {s, y + 1}});
        counts.push_back(4);
    };
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            if (image.at(x, y) != key) {
                if (runStart == -1) runStart = x;
            } else if (runStart != -1) {
                emit(runStart, x, y);
                runStart = -1;
            }
        }
        // Closes a run that reaches the right edge, which no key pixel has ended. The reset below
        // keeps it from continuing into the next row.
        if (runStart != -1) emit(runStart, image.width, y);
        runStart = -1;
    }
}

// Adds the polygon question and, if the region can be made, a second one that feeds its serialised
// data back in as a record.
void addPicture(const std::string& kind, const tk::Image& image, std::vector<Case>& out) {
    std::vector<Point> pts;
    std::vector<int32_t> counts;
    scan(image, pts, counts);
    out.push_back(polygonCase(kind, pts, counts, tk::WINDING, Compare::Exact));
    // The stored record is read back with ExtCreateRegion on every display.
    const auto region = tk::CreatePolyPolygonRgn(pts, counts, tk::WINDING);
    if (region) {
        const auto bytes = dataOf(*region);
        out.push_back(recordCase(kind + " record", static_cast<uint32_t>(bytes.size()), bytes));
    }
}

const tk::Pixel kKey = tk::rgb(255, 0, 255);
// The second ink differs from the key by one step of blue, so a comparison with any tolerance
// would wrongly treat it as clear.
const tk::Pixel kInk[] = {tk::rgb(0, 0, 0), tk::rgb(255, 0, 254), tk::rgb(90, 160, 30)};

// A figure of a few filled ellipses and boxes on the key colour.
tk::Image blobs(std::mt19937& rng, int32_t w, int32_t h, int shapes) {
    tk::Image image(w, h, kKey);
    for (int s = 0; s < shapes; ++s) {
        // The centre lies inside the picture, so even a shape that is mostly clipped paints at
        // least that pixel.
        const int32_t cx = pick(rng, 0, w - 1), cy = pick(rng, 0, h - 1);
        // Radii are at least 1 even when a third of the side rounds down to 0, because the ellipse
        // test divides by them.
        const int32_t rx = pick(rng, 1, std::max(1, w / 3)), ry = pick(rng, 1, std::max(1, h / 3));
        const bool box = pick(rng, 0, 1) == 0;
        const tk::Pixel ink = kInk[pick(rng, 0, 2)];
        // The loop bounds clip the shape to the picture, so the pixel access below stays in range.
        for (int32_t y = std::max(0, cy - ry); y <= std::min(h - 1, cy + ry); ++y) {
            for (int32_t x = std::max(0, cx - rx); x <= std::min(w - 1, cx + rx); ++x) {
                const double dx = double(x - cx) / rx, dy = double(y - cy) / ry;
                // Distances are scaled by the radii, so the ellipse is a unit circle: with rx = 4,
                // a pixel four columns from the centre on its own row gives exactly 1 and is
                // painted. A box skips the test and fills the whole rectangle.
                if (box || dx * dx + dy * dy <= 1.0) image.at(x, y) = ink;
            }
        }
    }
    return image;
}

tk::Image noise(std::mt19937& rng, int32_t w, int32_t h, int percentOpaque) {
    tk::Image image(w, h, kKey);
    for (auto& p : image.pixels) {
        // The top-left pixel may be inked as well; the scan then takes that ink as its key.
        if (pick(rng, 0, 99) < percentOpaque) p = kInk[pick(rng, 0, 2)];
    }
    return image;
}

// Rows repeated in runs of equal rows, which must collapse into taller rectangles.
tk::Image stripes(std::mt19937& rng, int32_t w, int32_t h) {
    tk::Image image(w, h, kKey);
    std::vector<tk::Pixel> row(static_cast<size_t>(w), kKey);
    for (int32_t y = 0; y < h; ++y) {
        // A new row pattern is drawn about once in four rows and otherwise the last one is
        // repeated. Until the first draw the rows are plain key colour.
        if (pick(rng, 0, 3) == 0) {
            for (auto& p : row) p = pick(rng, 0, 2) == 0 ? kKey : kInk[0];
        }
        for (int32_t x = 0; x < w; ++x) image.at(x, y) = row[static_cast<size_t>(x)];
    }
    return image;
}

}  // namespace

// A null pointer means failure, which is different from a pointer to no bytes: that gives "OK "
// with nothing after it.
std::string answerLine(const std::vector<uint8_t>* data) {
    return data ? "OK " + hex(*data) : "FAIL";
}

// The reverse of a successful answerLine. The length check wants whole pairs of digits after the
// three-byte prefix, so "FAIL" is turned down at once with data untouched. A pair that cannot be
// read also returns false, but by then data may hold the bytes before it.
bool parseAnswer(const std::string& line, std::vector<uint8_t>& data) {
    if (line.size() < 3 || line.compare(0, 3, "OK ") != 0 || (line.size() - 3) % 2 != 0) {
        return false;
    }
    data.clear();
    for (size_t i = 3; i + 1 < line.size(); i += 2) {
        unsigned v = 0;
        if (std::sscanf(line.c_str() + i, "%2x", &v) != 1) return false;
        data.push_back(static_cast<uint8_t>(v));
    }
    return true;
}

void addPictureCases(std::mt19937& rng, int count, std::vector<Case>& out) {
    for (int i = 0; i < count; ++i) {
        const int32_t w = pick(rng, 1, 48), h = pick(rng, 1, 48);
        // The index and not a draw selects the kind, so any five cases in a row cover all five
        // kinds.
        switch (i % 5) {
            case 0:
                addPicture("picture blobs", blobs(rng, w, h, pick(rng, 1, 6)), out);
                break;
            case 1:
                addPicture("picture noise", noise(rng, w, h, pick(rng, 5, 95)), out);
                break;
            case 2:
                addPicture("picture stripes", stripes(rng, w, h), out);
                break;
            case 3: {
                // The top-left pixel opaque: its colour becomes the key.
                tk::Image image = blobs(rng, w, h, 3);
                // With this ink as key, the background in kKey counts as opaque, and shapes
                // painted in the same ink become clear.
                image.at(0, 0) = kInk[1];
                addPicture("picture inked corner", image, out);
                break;
            }
            default:
                // Every pixel equals the key, so the scan yields nothing but the zero-width
                // polygon at the first pixel.
                addPicture("picture one colour", tk::Image(w, h, kInk[2]), out);
                break;
        }
    }
}

void addLargePictureCases(std::vector<Case>& out) {
    // The fixed seed gives these pictures the same content whatever seed the caller uses for the
    // others.
    std::mt19937 rng(99);
    addPicture("picture large compact", blobs(rng, 256, 256, 4), out);
    addPicture("picture large ragged", noise(rng, 200, 40, 30), out);
    addPicture("picture large stripes", stripes(rng, 640, 480), out);
}

void addPolygonCases(std::mt19937& rng, int count, std::vector<Case>& out) {
    for (int i = 0; i < count; ++i) {
        // One case in six spreads over a wide range. The rest share a grid of 25 positions a side,
        // where overlaps and common edges are frequent.
        const bool wide = i % 6 == 0;
        const int32_t lo = wide ? -10000 : 0, hi = wide ? 10000 : 24;
        const int n = pick(rng, 1, 30);
        std::vector<Point> pts;
        std::vector<int32_t> counts;
        for (int k = 0; k < n; ++k) {
            const int32_t l = pick(rng, lo, hi), t = pick(rng, lo, hi);
            // Some zero-width or zero-height ones, as the scan makes.
            const int32_t r = pick(rng, 0, 7) == 0 ? l : pick(rng, lo, hi);
            const int32_t b = pick(rng, 0, 9) == 0 ? t : pick(rng, lo, hi);
            std::vector<Point> corners{{l, t}, {r, t}, {r, b}, {l, b}};
            // Reversing the corners turns the direction of the outline, and the rotation below
            // only changes the first corner. Direction matters in winding mode: two overlapping
            // rectangles drawn in opposite directions cancel to zero where they overlap, so that
            // part is outside.
            if (pick(rng, 0, 1)) std::reverse(corners.begin(), corners.end());
            std::rotate(corners.begin(), corners.begin() + pick(rng, 0, 3), corners.end());
            pts.insert(pts.end(), corners.begin(), corners.end());
            counts.push_back(4);
        }
        const int mode = pick(rng, 0, 1) ? tk::WINDING : tk::ALTERNATE;
        out.push_back(polygonCase(mode == tk::WINDING ? "polygons winding" : "polygons alternate",
                                  pts, counts, mode, Compare::Canonical));
    }
}

void addRecordCases(std::mt19937& rng, int count, std::vector<Case>& out) {
    // The correct header size 32 stands three times among eleven entries, so most ordinary records
    // carry a wrong one, including the largest 32-bit value.
    const uint32_t sizes[] = {0, 1, 16, 31, 32, 32, 32, 33, 40, 48, 0xFFFFFFFFu};
    for (int i = 0; i < count; ++i) {
        const int n = pick(rng, 0, 40);
        // The first factor is 0 half of the time, so many records end right after their rectangles
        // and the others have up to 40 spare zero bytes.
        std::vector<uint8_t> bytes(32 + 16 * static_cast<size_t>(n) +
                                       static_cast<size_t>(pick(rng, 0, 1) * pick(rng, 0, 40)),
                                   0);
        // One case in ten skips the normal header. Multiples of 20 get random bytes, and the other
        // multiples of 10 stay zero except for the count set further down.
        if (i % 10 == 0) {
            // A record never written, or rubbish: every byte random.
            if (i % 20 == 0) {
                for (auto& b : bytes) b = static_cast<uint8_t>(rng());
                // Within +-2^29: near the ends of the 32-bit range the platform's transform
                // of the corners through floating point no longer keeps them exact.
                for (size_t k = 32; k + 4 <= 32 + 16 * static_cast<size_t>(n); k += 4) {
                    put32(bytes, k, static_cast<uint32_t>(pick(rng, -(1 << 29), 1 << 29)));
                }
            }
        } else {
            put32(bytes, 0, sizes[pick(rng, 0, 10)]);
            // The type and, below it, the data size are right about three times in four and random
            // otherwise, so correct and faulty fields occur in various combinations.
            put32(bytes, 4, pick(rng, 0, 3) == 0 ? static_cast<uint32_t>(rng()) : 1u);
            put32(bytes, 12, pick(rng, 0, 3) == 0 ? static_cast<uint32_t>(rng()) : 16u * n);
            // These bytes hold the stored bounding rectangle. Random values make it disagree with
            // the rectangles that follow.
            for (size_t k = 16; k < 32; ++k) bytes[k] = static_cast<uint8_t>(rng());
            const bool far = i % 7 == 0;
            const auto rects = randomRects(rng, n, far ? -(1 << 30) : -20, far ? (1 << 30) : 40);
            for (size_t k = 0; k < rects.size(); ++k) {
                put32(bytes, 32 + 16 * k, static_cast<uint32_t>(rects[k].left));
                put32(bytes, 36 + 16 * k, static_cast<uint32_t>(rects[k].top));
                put32(bytes, 40 + 16 * k, static_cast<uint32_t>(rects[k].right));
                put32(bytes, 44 + 16 * k, static_cast<uint32_t>(rects[k].bottom));
            }
        }
        // Only counts that fit the bytes: the platform reads nCount rectangles whatever
        // byte count it is given, which no test may provoke beyond the buffer.
        put32(bytes, 8, static_cast<uint32_t>(n));
        // The size passed on covers at least the header and n rectangles and at most the buffer.
        // With two rectangles and 10 spare bytes it lies between 64 and 74.
        const auto byteCount =
            static_cast<uint32_t>(pick(rng, 32 + 16 * n, static_cast<int32_t>(bytes.size())));
        out.push_back(recordCase("record", byteCount, bytes));
    }
}

void addUnionCases(std::mt19937& rng, int count, std::vector<Case>& out) {
    for (int i = 0; i < count; ++i) {
        // Up to 15 rectangles a side in a narrow range make overlaps likely, and a count of 0
        // tests a union with an empty region.
        const auto a = randomRects(rng, pick(rng, 0, 15), -10, 30);
        const auto b = randomRects(rng, pick(rng, 0, 15), -10, 30);
        // Every fourth case keeps both offsets at zero, so the union is also compared without any
        // move.
        const int32_t dx = i % 4 == 0 ? 0 : pick(rng, -100, 100);
        const int32_t dy = i % 4 == 0 ? 0 : pick(rng, -100, 100);
        Case c{"union and offset", {}, {}, Compare::Exact};
        c.question = "U " + rectList(a) + " " + rectList(b) + " " + std::to_string(dx) + " " +
                     std::to_string(dy);
        // The union comes first and the move second, and the question lists its parts in that
        // order too.
        tk::Region r = tk::CombineOr(regionOfList(a), regionOfList(b));
        tk::OffsetRgn(r, dx, dy);
        c.ours = answerFor(r);
        out.push_back(std::move(c));
    }
}

void addRectCases(std::mt19937& rng, int count, std::vector<Case>& out) {
    for (int i = 0; i < count; ++i) {
        const bool extreme = i % 5 == 0;
        // One case in five draws from the whole 32-bit range, where a width computed as right
        // minus left can overflow.
        const int32_t lo = extreme ? INT32_MIN : -50, hi = extreme ? INT32_MAX : 50;
        int32_t l = pick(rng, lo, hi), t = pick(rng, lo, hi), r = pick(rng, lo, hi),
                b = pick(rng, lo, hi);
        // Every seventh case gets zero width and every eleventh zero height; index 0 gets both.
        if (i % 7 == 0) r = l;
        if (i % 11 == 0) b = t;
        Case c{"CreateRectRgn", {}, {}, Compare::Exact};
        c.question = "R " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) +
                     " " + std::to_string(b);
        c.ours = answerFor(tk::CreateRectRgn(l, t, r, b));
        out.push_back(std::move(c));
    }
}

void addGetDataCases(std::mt19937& rng, int count, std::vector<Case>& out) {
    for (int i = 0; i < count; ++i) {
        const auto rects = randomRects(rng, pick(rng, 0, 8), 0, 20);
        const tk::Region region = regionOfList(rects);
        const auto needed = static_cast<int32_t>(tk::GetRegionData(region, 0, nullptr));
        // The size lies within 20 bytes of what is needed, above or below, and is raised to 0 if
        // it would be negative.
        const int32_t size = std::max(0, needed + pick(rng, -20, 20));
        // The extra byte gives the vector storage even for size 0, so data() points to a real
        // byte. A null pointer would turn the call into a question about the size.
        std::vector<uint8_t> buffer(static_cast<size_t>(size) + 1, 0xAB);
        const uint32_t ret = tk::GetRegionData(region, static_cast<uint32_t>(size), buffer.data());
        // Any byte that is no longer the filler shows that the call wrote to the buffer. A written
        // record starts with its header size 32, byte 20 in hex, so it cannot pass for filler.
        const bool changed =
            std::any_of(buffer.begin(), buffer.end(), [](uint8_t b) { return b != 0xAB; });
        Case c{"GetRegionData buffer size", {}, {}, Compare::Exact};
        c.question = "G " + std::to_string(size) + " " + rectList(rects);
        // This answer has a form of its own, the return value and whether the buffer changed, so
        // parseAnswer does not accept it.
        c.ours = "G " + std::to_string(ret) + (changed ? " changed" : " same");
        out.push_back(std::move(c));
    }
}

}  // namespace oracle
