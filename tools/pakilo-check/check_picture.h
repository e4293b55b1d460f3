// One picture as the mascot sees it: decoded by the shared decoder, cut to its outline
// against the top-left pixel's colour, and stored the way a slot's record is stored.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "region/region_store.h"
#include "toolkit/types.h"

namespace pakilo_check {

// The menu colour of a default desktop: what a transparent GIF pixel shows on the mascot's
// scan surface.
inline constexpr tk::Pixel kDefaultBackground = tk::rgb(240, 240, 240);

enum class Verdict { Ok, TooLarge, Unreadable };

struct PictureCheck {
    Verdict verdict = Verdict::Unreadable;
    std::string reason;  // why it is unreadable
    int32_t width = 0;
    int32_t height = 0;
    tk::Pixel key = 0;
    size_t rects = 0;  // rectangles of the outline after banding
    // The slot's record as the mascot stores it; only meaningful when Ok.
    std::unique_ptr<pakilo::RegionRecord> record;
};

PictureCheck CheckPictureBytes(std::span<const uint8_t> bytes, tk::Pixel background);
// Reads a file by its program path text ("\" separators).
PictureCheck CheckPictureFile(const std::string& programPath, tk::Pixel background);

// "ok", "too large" or "unreadable: <reason>".
std::string VerdictText(const PictureCheck& c);
// "#RRGGBB".
std::string ColourText(tk::Pixel p);
// Reads "#RRGGBB" (or "RRGGBB"); false when it is not one.
bool ParseColour(const std::string& text, tk::Pixel& out);

}  // namespace pakilo_check
