// The banded-rectangle region: the outline of a window as the platform's GDI keeps it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "toolkit/types.h"

namespace tk {

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

// A half-open span [first, second) of columns.
using Span = std::pair<int32_t, int32_t>;

// A set of pixels as banded rectangles, in the one form the GDI reports for it: rectangles
// sorted by top then left; rectangles with the same top share the bottom and form a band;
// no two rectangles of a band overlap or touch; vertically touching bands with equal spans
// are merged; no empty rectangles. Because that form is unique for a set of pixels, two
// regions are equal exactly when they cover the same pixels.
class Region {
  public:
    Region() = default;

    [[nodiscard]] const std::vector<Rect>& rects() const { return rects_; }
    // The smallest rectangle around every rectangle; (0, 0, 0, 0) when empty.
    [[nodiscard]] Rect bound() const { return bound_; }
    [[nodiscard]] bool empty() const { return rects_.empty(); }

    // Checks the banded form and the bound; says what is wrong in *why when it is not met.
    bool checkInvariant(std::string* why = nullptr) const;
    // Whether rects are in the banded form described above; says what is wrong in *why.
    static bool isBanded(const std::vector<Rect>& rects, std::string* why = nullptr);

    // The union of any rectangles, in any order and overlapping; a rectangle with
    // left >= right or top >= bottom covers nothing.
    static Region unionOf(std::vector<Rect> rects);
    // The union of two regions, band by band.
    static Region unionOf(const Region& a, const Region& b);

    // Moves every rectangle; the sums wrap around as 32-bit integers do on the platform.
    void offset(int32_t dx, int32_t dy);

    friend bool operator==(const Region&, const Region&) = default;

  private:
    friend class RegionBuilder;
    std::vector<Rect> rects_;
    Rect bound_;
};

// Builds a region in one pass from bands given top to bottom: a band whose spans equal
// those of the band right above it is merged into that band instead of starting a new one.
// Spans must be sorted by start; empty spans are skipped and touching ones joined. A band
// that starts above the bottom of the previous one is still accepted, at the price of a
// full union when finishing.
class RegionBuilder {
  public:
    void addRow(int32_t y, std::span<const Span> spans) { addBand(y, y + 1, spans); }
    void addBand(int32_t top, int32_t bottom, std::span<const Span> spans);
    // Room for this many rectangles, so that a scan whose size is known does not regrow.
    void reserve(size_t rects) { rects_.reserve(rects); }
    // Hands over the region; the builder is empty again afterwards.
    Region finish();

  private:
    std::vector<Rect> rects_;
    size_t bandStart_ = 0;  // first rectangle of the last band in rects_
    bool hasBand_ = false;
    bool ordered_ = true;
};

// Finds the runs of picture rows: maximal stretches of pixels whose colour is not key. It
// keeps one scratch row between calls, so a picture is scanned without allocating.
class RunScanner {
  public:
    // The runs of row, in order, written to spans (cleared first).
    void scan(const Pixel* row, int32_t width, Pixel key, std::vector<Span>& spans);

  private:
    std::vector<uint8_t> opaque_;  // 1 per opaque pixel, then 8 bytes of 0 past the end
};

// The region of every pixel of image whose colour is not key, built row by row.
Region regionOfPicture(const Image& image, Pixel key);

}  // namespace tk
