// Portable stand-ins for the GDI region calls the program makes, answering byte for byte
// as the platform's gdi32 does for the inputs the program gives them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "toolkit/region.h"

namespace tk {

inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;

// The RGNDATA header: dwSize, iType, nCount, nRgnSize, rcBound.
inline constexpr uint32_t kRegionDataHeaderSize = 32;
inline constexpr uint32_t kRegionDataRectSize = 16;
inline constexpr uint32_t kRdhRectangles = 1;

// One polygon per entry of counts, each given by that many points in turn. Only
// axis-aligned rectangles given as their 4 corners in order around the edge (any start
// corner, either direction, zero width or height allowed) are supported; any other shape
// or a fill mode other than ALTERNATE and WINDING gives nullopt. Pixels are inside where
// the winding number is non-zero (WINDING) or odd (ALTERNATE); spans that meet are joined.
std::optional<Region> CreatePolyPolygonRgn(std::span<const Point> points,
                                           std::span<const int32_t> counts, int fillMode);

// Writes the region's data in the RGNDATA layout: header (32, 1, nCount, nCount * 16,
// bound) and the rectangles, little-endian. Without a buffer: the bytes needed. With a
// buffer smaller than that: 0, and nothing is written. Otherwise the bytes written.
uint32_t GetRegionData(const Region& region, uint32_t bufferSize, uint8_t* buffer);

// Builds a region from RGNDATA bytes with the identity transform. Fails (nullopt) when
// there are fewer than 32 bytes, dwSize is below 32 (so a record of zeros fails), or the
// nCount rectangles that follow the 32-byte header reach past byteCount. iType, nRgnSize
// and rcBound are not read, as the platform does not read them. Rectangles may come in any
// order and overlap; corners are taken in either order and empty rectangles add nothing.
std::optional<Region> ExtCreateRegion(uint32_t byteCount, const uint8_t* data);

void OffsetRgn(Region& region, int32_t dx, int32_t dy);

// CombineRgn with RGN_OR.
Region CombineOr(const Region& a, const Region& b);

// Corners in either order; a rectangle without width or height gives the empty region.
Region CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);

}  // namespace tk
