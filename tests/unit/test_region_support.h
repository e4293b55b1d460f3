// Helpers shared by the region tests: the picture scan as the program does it, and a
// pixel-by-pixel reference to compare regions with.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/gdi_region.h"
#include "toolkit/region.h"
#include "toolkit/types.h"

namespace region_test {

// Polygon lists as the conversion builds them: the run open at column 0 before the first
// pixel gives the zero-width polygon first, then one 4-corner polygon per run.
struct Polygons {
    std::vector<tk::Point> points;
    std::vector<int32_t> counts;
};

inline Polygons scanPicture(const tk::Image& image) {
    Polygons out;
    const tk::Pixel key = image.at(0, 0);
    int32_t runStart = 0;
    auto emit = [&](int32_t s, int32_t e, int32_t y) {
        out.points.insert(out.points.end(), {{s, y}, {e, y}, {e, y + 1}, {s, y + 1}});
        out.counts.push_back(4);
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
        if (runStart != -1) {
            emit(runStart, image.width, y);
            runStart = -1;
        }
    }
    return out;
}

// Builds a picture from rows of characters: '.' is the key colour, anything else opaque.
inline tk::Image picture(const std::vector<std::string>& rows) {
    tk::Image image(static_cast<int32_t>(rows.at(0).size()), static_cast<int32_t>(rows.size()));
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            image.at(x, y) = rows[y][x] == '.' ? tk::rgb(255, 0, 255) : tk::rgb(10, 20, 30);
        }
    }
    return image;
}

// Which pixels of the window [0, size) x [0, size) the region covers, row by row.
inline std::vector<bool> coverage(const tk::Region& region, int32_t size) {
    std::vector<bool> cells(static_cast<size_t>(size * size), false);
    for (const tk::Rect& r : region.rects()) {
        for (int32_t y = std::max(r.top, 0); y < std::min(r.bottom, size); ++y) {
            for (int32_t x = std::max(r.left, 0); x < std::min(r.right, size); ++x) {
                cells[static_cast<size_t>(y * size + x)] = true;
            }
        }
    }
    return cells;
}

inline std::vector<uint8_t> regionData(const tk::Region& region) {
    std::vector<uint8_t> bytes(tk::GetRegionData(region, 0, nullptr));
    EXPECT_EQ(tk::GetRegionData(region, static_cast<uint32_t>(bytes.size()), bytes.data()),
              bytes.size());
    return bytes;
}

#define EXPECT_BANDED(region)                                \
    do {                                                     \
        std::string why_;                                    \
        EXPECT_TRUE((region).checkInvariant(&why_)) << why_; \
    } while (0)

}  // namespace region_test
