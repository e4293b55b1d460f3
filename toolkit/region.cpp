/*
 * Turns loose rectangles, other regions or picture rows into the one banded form, and checks that
 * form. All building goes through RegionBuilder: the two unions and the picture scan feed it bands
 * from top to bottom, it joins spans and merges equal bands as they arrive, and finish() computes
 * the bound and hands over the result. Input that reaches the builder out of order only clears a
 * flag, and finish() then sends the rectangles through the sweeping union, which feeds a second
 * builder in order.
 */
#include "toolkit/region.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>

namespace tk {
namespace {

bool isEmptyRect(const Rect& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// Whether the bands [a, b) and [b, c) of rects have the same spans.
bool sameSpans(const std::vector<Rect>& rects, size_t a, size_t b, size_t c) {
    if (b - a != c - b) return false;
    for (size_t i = 0; i < b - a; ++i) {
        if (rects[a + i].left != rects[b + i].left || rects[a + i].right != rects[b + i].right) {
            return false;
        }
    }
    return true;
}

// Names the first way in which rects break the banded form, or returns nullptr.
const char* bandingFault(const std::vector<Rect>& rects) {
    // The loop runs one step past the last rectangle so that the last band is compared with its
    // predecessor too. For {0,0,4,2} and {0,2,4,5}, the step i = 2 finds bottom 2 equal to top 2
    // and the same span 0 to 4, so the pair is reported as unmerged.
    size_t prevBand = 0;  // start of the band before the current one
    size_t band = 0;      // start of the current band
    bool hasPrevBand = false;
    for (size_t i = 0; i <= rects.size(); ++i) {
        const bool bandEnds = i == rects.size() || (i > 0 && rects[i].top != rects[i - 1].top);
        if (bandEnds && i > 0) {
            if (hasPrevBand && rects[prevBand].bottom == rects[band].top &&
                sameSpans(rects, prevBand, band, i)) {
                return "touching bands with equal spans left unmerged";
            }
            prevBand = band;
            band = i;
            hasPrevBand = true;
        }
        if (i == rects.size()) break;
        const Rect& r = rects[i];
        if (isEmptyRect(r)) return "an empty rectangle";
        if (i == 0) continue;
        const Rect& p = rects[i - 1];
        if (r.top == p.top) {
            if (r.bottom != p.bottom) return "a band whose rectangles differ in bottom";
            // Touching counts as a fault as well, since [0, 4) and [4, 6) must be the single span
            // [0, 6).
            if (r.left <= p.right)
                return "rectangles of a band out of order, overlapping or touching";
        } else if (r.top < p.bottom) {
            return "bands out of order or overlapping";
        }
    }
    return nullptr;
}

// Relies on banded order: the first rectangle has the smallest top and the last one the largest
// bottom, so only left and right need a search.
Rect boundOf(const std::vector<Rect>& rects) {
    if (rects.empty()) return {};
    Rect b{rects.front().left, rects.front().top, rects.front().right, rects.back().bottom};
    for (const Rect& r : rects) {
        b.left = std::min(b.left, r.left);
        b.right = std::max(b.right, r.right);
    }
    return b;
}

// Adds as unsigned because signed overflow is undefined; the largest int32_t plus 1 becomes the
// smallest.
int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// Appends span to sorted spans, joining it with the last one when they overlap or touch.
void appendJoined(std::vector<Span>& spans, int32_t left, int32_t right) {
    // Callers must pass spans by ascending left, as only the last one is looked at. The max keeps
    // a span that lies inside the last one from shortening it.
    if (!spans.empty() && left <= spans.back().second) {
        spans.back().second = std::max(spans.back().second, right);
    } else {
        spans.emplace_back(left, right);
    }
}

// The band of region that begins at index start: its end index.
size_t bandEnd(const std::vector<Rect>& rects, size_t start) {
    size_t end = start + 1;
    while (end < rects.size() && rects[end].top == rects[start].top) ++end;
    return end;
}

}  // namespace

bool Region::isBanded(const std::vector<Rect>& rects, std::string* why) {
    const char* fault = bandingFault(rects);
    if (fault && why) *why = fault;
    return fault == nullptr;
}

bool Region::checkInvariant(std::string* why) const {
    const char* fault = bandingFault(rects_);
    // Tested only once the banding holds, because boundOf depends on it.
    if (!fault && !(bound_ == boundOf(rects_))) fault = "a bound that does not fit the rectangles";
    if (fault && why) *why = fault;
    return fault == nullptr;
}

// Cuts the plane into strips at every top and bottom edge; within a strip the set of covering
// rectangles cannot change. {0,0,4,4} and {2,2,6,6} give the edges 0, 2, 4, 6 and the bands 0-2
// with span [0, 4), 2-4 with [0, 6) and 4-6 with [2, 6).
Region Region::unionOf(std::vector<Rect> rects) {
    // Done first, so that a stray empty rectangle neither adds edges nor spoils the shortcut
    // below.
    std::erase_if(rects, isEmptyRect);
    Region out;
    if (bandingFault(rects) == nullptr) {
        // Already in the banded form, as every stored record is: nothing to compute.
        out.bound_ = boundOf(rects);
        out.rects_ = std::move(rects);
        return out;
    }
    std::sort(rects.begin(), rects.end(), [](const Rect& a, const Rect& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    std::vector<int32_t> ys;
    ys.reserve(rects.size() * 2);
    for (const Rect& r : rects) {
        ys.push_back(r.top);
        ys.push_back(r.bottom);
    }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());

    // Sweep the rows between neighbouring edges; active stays sorted by left.
    std::vector<Rect> active;
    std::vector<Span> spans;
    RegionBuilder builder;
    builder.reserve(rects.size());
    size_t next = 0;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        const int32_t y0 = ys[i];
        const int32_t y1 = ys[i + 1];
        // Bottoms are exclusive, so a rectangle ending at y0 is already out. Erasing keeps the
        // order of the rest.
        std::erase_if(active, [y0](const Rect& r) { return r.bottom <= y0; });
        for (; next < rects.size() && rects[next].top <= y0; ++next) {
            auto at =
                std::upper_bound(active.begin(), active.end(), rects[next],
                                 [](const Rect& a, const Rect& b) { return a.left < b.left; });
            active.insert(at, rects[next]);
        }
        if (active.empty()) continue;
        spans.clear();
        for (const Rect& r : active) appendJoined(spans, r.left, r.right);
        // An edge that changes no coverage splits a band here; addBand merges the halves again.
        builder.addBand(y0, y1, spans);
    }
    return builder.finish();
}

// Walks both regions downwards together. ia and ib mark the first band of each that is not yet
// used up, and each turn handles the rows from y to the nearest edge of either band.
Region Region::unionOf(const Region& a, const Region& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const std::vector<Rect>& ra = a.rects_;
    const std::vector<Rect>& rb = b.rects_;
    RegionBuilder builder;
    builder.reserve(ra.size() + rb.size());
    std::vector<Span> spans;
    size_t ia = 0;
    size_t ib = 0;
    // 64 bits wide, so that kPastEnd lies beyond every possible 32-bit edge.
    int64_t y = std::min(ra[0].top, rb[0].top);
    constexpr int64_t kPastEnd = std::numeric_limits<int64_t>::max();
    while (ia < ra.size() || ib < rb.size()) {
        const size_t ea = ia < ra.size() ? bandEnd(ra, ia) : ia;
        const size_t eb = ib < rb.size() ? bandEnd(rb, ib) : ib;
        const bool inA = ia < ra.size() && ra[ia].top <= y;
        const bool inB = ib < rb.size() && rb[ib].top <= y;
        // A band that covers y next matters at its bottom, one still below y at its top.
        int64_t nextA = ia < ra.size() ? (inA ? ra[ia].bottom : ra[ia].top) : kPastEnd;
        int64_t nextB = ib < rb.size() ? (inB ? rb[ib].bottom : rb[ib].top) : kPastEnd;
        const int64_t yNext = std::min(nextA, nextB);
        if (inA || inB) {
            spans.clear();
            // A region without a band at y starts at its end index and so adds nothing to the
            // merge by left edge.
            size_t pa = inA ? ia : ea;
            size_t pb = inB ? ib : eb;
            while (pa < ea || pb < eb) {
                const bool takeA = pb >= eb || (pa < ea && ra[pa].left <= rb[pb].left);
                const Rect& r = takeA ? ra[pa++] : rb[pb++];
                appendJoined(spans, r.left, r.right);
            }
            builder.addBand(static_cast<int32_t>(y), static_cast<int32_t>(yNext), spans);
        }
        y = yNext;
        // A band is left only when y reaches its bottom; a tall one is used again for several
        // strips.
        if (ia < ra.size() && ra[ia].bottom <= y) ia = ea;
        if (ib < rb.size() && rb[ib].bottom <= y) ib = eb;
    }
    return builder.finish();
}

// Every edge moves by the same amount, so while no sum wraps the banded form holds and the bound
// can simply move along.
void Region::offset(int32_t dx, int32_t dy) {
    if (rects_.empty()) return;  // an empty region keeps its (0, 0, 0, 0) bound
    for (Rect& r : rects_) {
        r.left = wrappingAdd(r.left, dx);
        r.right = wrappingAdd(r.right, dx);
        r.top = wrappingAdd(r.top, dy);
        r.bottom = wrappingAdd(r.bottom, dy);
    }
    bound_ = {wrappingAdd(bound_.left, dx), wrappingAdd(bound_.top, dy),
              wrappingAdd(bound_.right, dx), wrappingAdd(bound_.bottom, dy)};
}

// Appends the new band first, then compares it with the last one and takes it off again if it only
// extends that one. Rows 0 and 1 with span [2, 5) end up as the single rectangle {2,0,5,2}.
void RegionBuilder::addBand(int32_t top, int32_t bottom, std::span<const Span> spans) {
    if (top >= bottom) return;
    const size_t start = rects_.size();
    for (const Span& s : spans) {
        if (s.first >= s.second) continue;
        // Only rectangles of this same band may be joined, never those of the band before.
        if (rects_.size() > start) {
            Rect& last = rects_.back();
            if (s.first < last.left) {
                ordered_ = false;  // unsorted spans: the final union sorts them out
            } else if (s.first <= last.right) {
                last.right = std::max(last.right, s.second);
                continue;
            }
        }
        rects_.push_back({s.first, top, s.second, bottom});
    }
    // bandStart_ stays on the last band that has rectangles; the gap shows later as a top that
    // differs from its bottom.
    if (rects_.size() == start) return;  // an empty row leaves a gap, nothing to add
    if (hasBand_ && ordered_) {
        const size_t prevCount = start - bandStart_;
        const int32_t prevBottom = rects_[bandStart_].bottom;
        if (top < prevBottom) {
            ordered_ = false;
        } else if (top == prevBottom && prevCount == rects_.size() - start) {
            bool same = true;
            for (size_t i = 0; i < prevCount && same; ++i) {
                same = rects_[bandStart_ + i].left == rects_[start + i].left &&
                       rects_[bandStart_ + i].right == rects_[start + i].right;
            }
            if (same) {
                for (size_t i = bandStart_; i < start; ++i) rects_[i].bottom = bottom;
                rects_.resize(start);
                return;
            }
        }
    }
    bandStart_ = start;
    hasBand_ = true;
}

Region RegionBuilder::finish() {
    Region out;
    if (ordered_) {
        out.bound_ = boundOf(rects_);
        out.rects_ = std::move(rects_);
    } else {
        out = Region::unionOf(std::move(rects_));
    }
    // A moved-from vector has no promised content, so it is reset by hand before the builder is
    // used again.
    rects_ = {};
    bandStart_ = 0;
    hasBand_ = false;
    ordered_ = true;
    assert(out.checkInvariant());
    return out;
}

void RunScanner::scan(const Pixel* row, int32_t width, Pixel key, std::vector<Span>& spans) {
    spans.clear();
    if (width <= 0) return;
    const auto n = static_cast<size_t>(width);
    // Grows but never shrinks. The 8 spare bytes let the word read below start at any pixel of the
    // row, or at its end, without leaving the buffer.
    if (opaque_.size() < n + 8) opaque_.resize(n + 8);
    uint8_t* flags = opaque_.data();
    // One flag byte per pixel: a plain loop the compiler turns into vector compares.
    for (size_t x = 0; x < n; ++x) flags[x] = row[x] != key ? 1 : 0;
    std::memset(flags + n, 0, 8);  // closes a run that reaches the row's end

    // Needs little-endian order, where the lowest byte of the word is the leftmost pixel.
    if constexpr (std::endian::native == std::endian::little) {
        // Eight flags at a time: a word equal to the current state holds no run edge, and
        // the lowest differing byte of one that is not is the next edge.
        constexpr uint64_t kInside = 0x0101010101010101ull;
        uint64_t state = 0;
        int32_t runStart = 0;
        size_t x = 0;
        // Inside a run the loop goes on at x == n, where the zero bytes close it. With flags 0 0 1
        // 1 1 0 0 0, the first word differs from state 0 at byte 2, so the run starts at 2; the
        // word read from there differs from kInside at byte 3, which gives [2, 5).
        while (x < n || state != 0) {
            uint64_t word;
            std::memcpy(&word, flags + x, 8);
            const uint64_t diff = word ^ state;
            if (diff == 0) {
                x += 8;
                continue;
            }
            x += static_cast<size_t>(std::countr_zero(diff) / 8);
            if (state == 0) {
                runStart = static_cast<int32_t>(x);
            } else {
                spans.emplace_back(runStart, static_cast<int32_t>(x));
            }
            state ^= kInside;
        }
    } else {
        int32_t runStart = -1;
        // Goes up to and including width, so that the zero flag there ends a run touching the
        // edge.
        for (int32_t x = 0; x <= width; ++x) {
            const bool isOpaque = flags[x] != 0;
            if (isOpaque && runStart == -1) {
                runStart = x;
            } else if (!isOpaque && runStart != -1) {
                spans.emplace_back(runStart, x);
                runStart = -1;
            }
        }
    }
}

Region regionOfPicture(const Image& image, Pixel key) {
    RegionBuilder builder;
    // A figure has a few runs per row; guessing so saves the regrowing on most pictures.
    builder.reserve(static_cast<size_t>(std::max(image.height, 0)) * 4);
    RunScanner scanner;
    std::vector<Span> spans;
    spans.reserve(64);
    // Rows arrive in order, so finish() needs no full union; a row wholly in key adds nothing, and
    // a height of 0 or less gives an empty region.
    for (int32_t y = 0; y < image.height; ++y) {
        scanner.scan(image.row(y), image.width, key, spans);
        builder.addRow(y, spans);
    }
    return builder.finish();
}

}  // namespace tk
