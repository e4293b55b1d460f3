/*
 * Turns polygons, RGNDATA bytes and plain corner pairs into regions, and writes regions back out
 * as bytes. Each polygon is first reduced to an extent and a direction. A single pass then tries
 * to take the rectangles as ready-made bands, and where their order or an overlap forbids that, a
 * sweep down the distinct y values counts windings instead. Both ways hand a RegionBuilder its
 * bands from top to bottom. Reading and writing bytes share one header layout, and nothing is kept
 * between calls.
 */
#include "toolkit/gdi_region.h"

#include <algorithm>
#include <vector>

namespace tk {
namespace {

uint32_t readU32(const uint8_t* p) {
    // Each byte is widened before its shift: a bare p[3] << 24 would be worked out in int, where
    // values from 0x80 up reach the sign bit.
    return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}
int32_t readI32(const uint8_t* p) {
    return static_cast<int32_t>(readU32(p));
}

uint8_t* writeU32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
    return p + 4;
}
uint8_t* writeRect(uint8_t* p, const Rect& r) {
    p = writeU32(p, static_cast<uint32_t>(r.left));
    p = writeU32(p, static_cast<uint32_t>(r.top));
    p = writeU32(p, static_cast<uint32_t>(r.right));
    return writeU32(p, static_cast<uint32_t>(r.bottom));
}

Rect normalized(int32_t l, int32_t t, int32_t r, int32_t b) {
    return {std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// A rectangle polygon: its extent and the sense in which its corners go round (+1 or -1;
// 0 when it has no area).
struct RectPolygon {
    Rect rect;
    int sense = 0;
};

std::optional<RectPolygon> asRectangle(std::span<const Point, 4> p) {
    const bool horizontalFirst =
        p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
    const bool verticalFirst =
        p[0].x == p[1].x && p[1].y == p[2].y && p[2].x == p[3].x && p[3].y == p[0].y;
    if (!horizontalFirst && !verticalFirst) return std::nullopt;
    RectPolygon out;
    // Corners 0 and 2 lie opposite each other whichever side came first, so they alone give the
    // extent.
    out.rect = normalized(p[0].x, p[0].y, p[2].x, p[2].y);
    // The sense stays 0 here, which makes both builders skip the polygon. It is still a valid
    // shape, so the call as a whole does not fail.
    if (out.rect.left == out.rect.right || out.rect.top == out.rect.bottom) return out;
    // The sign of the cross product at corner 1 tells the direction round the rectangle.
    const int64_t cross = (int64_t{p[1].x} - p[0].x) * (int64_t{p[2].y} - p[1].y) -
                          (int64_t{p[1].y} - p[0].y) * (int64_t{p[2].x} - p[1].x);
    // Corners (0,0), (10,0), (10,5), (0,5) give 10 * 5 - 0 * 0 = 50, so +1; the same rectangle
    // walked the other way from (0,0) gives 0 * 0 - 5 * 10 = -50, so -1.
    out.sense = cross > 0 ? 1 : -1;
    return out;
}

// The picture scan hands over rectangles band by band, top to bottom and left to right,
// without overlaps; then no winding needs counting. Returns nullopt when they are not so.
std::optional<Region> buildInBandOrder(const std::vector<RectPolygon>& polygons) {
    RegionBuilder builder;
    builder.reserve(polygons.size());
    std::vector<Span> spans;
    Rect band{0, 0, 0, 0};
    bool open = false;
    for (const RectPolygon& p : polygons) {
        if (p.sense == 0) continue;
        const Rect& r = p.rect;
        if (open && r.top == band.top && r.bottom == band.bottom) {
            // Touching is allowed, overlap is not: after 0-5 a rectangle 5-9 is taken as a second
            // span, while 4-9 sends the caller to the winding count.
            if (r.left < spans.back().second) return std::nullopt;
            spans.emplace_back(r.left, r.right);
            continue;
        }
        if (open) {
            // This also catches a rectangle with the same top but another height: after a band
            // 0-10, one from 0 to 5 starts above 10 and is refused.
            if (r.top < band.bottom) return std::nullopt;
            builder.addBand(band.top, band.bottom, spans);
        }
        band = r;
        spans.assign(1, Span{r.left, r.right});
        open = true;
    }
    // A band is added when the next one begins, so the last is still waiting here.
    if (open) builder.addBand(band.top, band.bottom, spans);
    return builder.finish();
}

// Counts windings band by band for rectangles in any arrangement.
Region buildByWinding(std::vector<RectPolygon> polygons, int fillMode) {
    // Needed for the sweep below: a rectangle of zero height would be admitted after the expiry
    // step at its own y and, under ALTERNATE, wrongly count for the whole band.
    std::erase_if(polygons, [](const RectPolygon& p) { return p.sense == 0; });
    // With the tops in order, next only moves forward and each rectangle is admitted once.
    std::sort(polygons.begin(), polygons.end(),
              [](const RectPolygon& a, const RectPolygon& b) { return a.rect.top < b.rect.top; });
    std::vector<int32_t> ys;
    ys.reserve(polygons.size() * 2);
    for (const RectPolygon& p : polygons) {
        ys.push_back(p.rect.top);
        ys.push_back(p.rect.bottom);
    }
    std::sort(ys.begin(), ys.end());
    // No rectangle begins or ends between two neighbouring values, so one list of spans holds for
    // the whole band between them.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    struct Edge {
        int32_t x;
        int delta;
    };
    std::vector<RectPolygon> active;
    std::vector<Edge> edges;
    std::vector<Span> spans;
    RegionBuilder builder;
    size_t next = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const int32_t y0 = ys[i];
        // Bottoms are exclusive: a rectangle ending at y0 has no pixels in the band that starts
        // there.
        std::erase_if(active, [y0](const RectPolygon& p) { return p.rect.bottom <= y0; });
        for (; next < polygons.size() && polygons[next].rect.top <= y0; ++next) {
            active.push_back(polygons[next]);
        }
        if (active.empty()) continue;
        edges.clear();
        for (const RectPolygon& p : active) {
            // Alternate filling only counts crossings, so every edge counts the same.
            const int delta = fillMode == WINDING ? p.sense : 1;
            edges.push_back({p.rect.left, delta});
            edges.push_back({p.rect.right, -delta});
        }
        std::sort(edges.begin(), edges.end(),
                  [](const Edge& a, const Edge& b) { return a.x < b.x; });
        spans.clear();
        int winding = 0;
        for (size_t e = 0; e < edges.size();) {
            const int32_t x = edges[e].x;
            // Edges at the same x are summed before inside is judged, so their order after the
            // sort does not matter and a rectangle ending where another starts leaves no gap.
            for (; e < edges.size() && edges[e].x == x; ++e) winding += edges[e].delta;
            const bool inside = fillMode == WINDING ? winding != 0 : (winding % 2) != 0;
            if (inside && e < edges.size()) {
                // Two rectangles of one direction, 0-10 and 5-15, give windings 1, 2, 1: under
                // WINDING the span 0-5 grows to 10 and then 15. Under ALTERNATE the middle is
                // outside, leaving 0-5 and 10-15.
                if (!spans.empty() && spans.back().second == x) {
                    spans.back().second = edges[e].x;
                } else {
                    spans.emplace_back(x, edges[e].x);
                }
            }
        }
        // The list may be empty although rectangles are active, when opposite directions cancel
        // out.
        builder.addBand(y0, ys[i + 1], spans);
    }
    return builder.finish();
}

}  // namespace

std::optional<Region> CreatePolyPolygonRgn(std::span<const Point> points,
                                           std::span<const int32_t> counts, int fillMode) {
    if (fillMode != ALTERNATE && fillMode != WINDING) return std::nullopt;
    // Dividing the points avoids a product that could overflow. Points left over are ignored.
    if (points.size() / 4 < counts.size()) return std::nullopt;
    std::vector<RectPolygon> polygons;
    polygons.reserve(counts.size());
    for (size_t i = 0; i < counts.size(); ++i) {
        // As every count must be 4, polygon i starts at point 4 * i and no running offset is
        // needed.
        if (counts[i] != 4) return std::nullopt;
        auto polygon = asRectangle(std::span<const Point, 4>(points.data() + 4 * i, 4));
        if (!polygon) return std::nullopt;
        polygons.push_back(*polygon);
    }
    // The fill mode plays no part here: without overlaps the winding inside is +1 or -1, which is
    // both non-zero and odd.
    if (auto fast = buildInBandOrder(polygons)) return fast;
    return buildByWinding(std::move(polygons), fillMode);
}

uint32_t GetRegionData(const Region& region, uint32_t bufferSize, uint8_t* buffer) {
    const auto count = static_cast<uint32_t>(region.rects().size());
    const uint32_t needed = kRegionDataHeaderSize + count * kRegionDataRectSize;
    // Tested before the size, so a caller asking for the length may pass any bufferSize. Three
    // rectangles need 32 + 3 * 16 = 80 bytes.
    if (buffer == nullptr) return needed;
    if (bufferSize < needed) return 0;
    uint8_t* p = writeU32(buffer, kRegionDataHeaderSize);
    p = writeU32(p, kRdhRectangles);
    p = writeU32(p, count);
    p = writeU32(p, count * kRegionDataRectSize);
    p = writeRect(p, region.bound());
    for (const Rect& r : region.rects()) p = writeRect(p, r);
    return needed;
}

std::optional<Region> ExtCreateRegion(uint32_t byteCount, const uint8_t* data) {
    if (data == nullptr || byteCount < kRegionDataHeaderSize) return std::nullopt;
    if (readU32(data) < kRegionDataHeaderSize) return std::nullopt;
    // The count comes from the input, so the check below multiplies in 64 bits: 0x10000000 * 16
    // would wrap to 0 in 32 bits and pass.
    const uint32_t count = readU32(data + 8);
    // The rectangles follow the fixed-size header whatever dwSize says.
    if (uint64_t{count} * kRegionDataRectSize > byteCount - kRegionDataHeaderSize) {
        return std::nullopt;
    }
    std::vector<Rect> rects;
    // The check above bounds this reservation by the bytes really given, one rectangle for every
    // 16.
    rects.reserve(count);
    const uint8_t* p = data + kRegionDataHeaderSize;
    for (uint32_t i = 0; i < count; ++i, p += kRegionDataRectSize) {
        rects.push_back(normalized(readI32(p), readI32(p + 4), readI32(p + 8), readI32(p + 12)));
    }
    return Region::unionOf(std::move(rects));
}

void OffsetRgn(Region& region, int32_t dx, int32_t dy) {
    region.offset(dx, dy);
}

Region CombineOr(const Region& a, const Region& b) {
    return Region::unionOf(a, b);
}

Region CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return Region::unionOf(std::vector<Rect>{normalized(left, top, right, bottom)});
}

}  // namespace tk
