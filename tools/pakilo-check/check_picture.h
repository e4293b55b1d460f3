// One picture as the mascot sees it: decoded by the shared decoder, cut to its outline
// against the top-left pixel's colour, and stored the way a slot's record is stored; with
// what a set maker needs to know beyond that (a lossy key colour, the frames of a GIF).
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "region/region_store.h"
#include "toolkit/types.h"
#include "tools/pakilo-check/art_codec.h"

namespace pakilo_check {

// The menu colour of a default desktop: what a transparent GIF pixel shows on the mascot's
// scan surface.
inline constexpr tk::Pixel kDefaultBackground = tk::rgb(240, 240, 240);

// A pixel counts as near the key colour when no channel differs from it by more than this:
// JPEG's blocks spread the key over such colours, and each is part of the outline.
inline constexpr int kNearKeyDistance = 48;

// Whether no channel of a differs from b's by more than kNearKeyDistance.
bool NearColour(tk::Pixel a, tk::Pixel b);

enum class Verdict { Ok, TooLarge, Unreadable };

struct PictureCheck {
    Verdict verdict = Verdict::Unreadable;
    std::string reason;  // why it is unreadable
    ArtFormat format = ArtFormat::Unknown;
    int32_t width = 0;
    int32_t height = 0;
    tk::Pixel key = 0;
    size_t rects = 0;      // rectangles of the outline after banding
    size_t keyPixels = 0;  // pixels exactly of the key colour
    size_t nearKey = 0;    // pixels near the key colour but not at it (counted for JPEG)
    size_t gifFrames = 0;  // pictures in a GIF
    // A GIF whose top-left pixel is transparent: its key is the surface's, whatever the
    // colour of the other pictures' corners.
    bool transparentCorner = false;
    // The slot's record as the mascot stores it; only meaningful when Ok.
    std::unique_ptr<pakilo::RegionRecord> record;
    // The decoded pixels, kept for the sheet.
    tk::Image image;
};

PictureCheck CheckPictureBytes(std::span<const uint8_t> bytes, tk::Pixel background);

// "ok", "too large" or "unreadable: <reason>".
std::string VerdictText(const PictureCheck& c);
// "#RRGGBB".
std::string ColourText(tk::Pixel p);
// Reads "#RRGGBB" (or "RRGGBB"); false when it is not one.
bool ParseColour(const std::string& text, tk::Pixel& out);

}  // namespace pakilo_check
