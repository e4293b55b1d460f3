/*
 * Turns a picture's raw bytes into a PictureCheck: the format is recognised, the pixels decoded
 * and counted against the top-left colour, and the outline scanned and stored as a record, whose
 * store result becomes the verdict. A picture that fails to decode leaves early with just its
 * format and reason. The remaining functions put a verdict or colour into words and read a colour
 * back.
 */
#include "tools/pakilo-check/check_picture.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "region/picture_scan.h"
#include "toolkit/picture.h"

namespace pakilo_check {

bool NearColour(tk::Pixel a, tk::Pixel b) {
    // Widened to int so the difference can be negative; 240 against 192 is 48 and still near, 191
    // is not.
    auto near = [](uint8_t x, uint8_t y) { return std::abs(int{x} - int{y}) <= kNearKeyDistance; };
    return near(tk::red(a), tk::red(b)) && near(tk::green(a), tk::green(b)) &&
           near(tk::blue(a), tk::blue(b));
}

PictureCheck CheckPictureBytes(std::span<const uint8_t> bytes, tk::Pixel background) {
    PictureCheck out;
    out.format = RecogniseArt(bytes);
    tk::Image image;
    // The verdict needs no setting here, since a PictureCheck starts as Unreadable.
    if (const tk::Status decoded = tk::DecodePicture(bytes, background, image); !decoded.ok) {
        out.reason = decoded.reason;
        return out;
    }
    out.width = image.width;
    out.height = image.height;
    out.key = image.empty() ? 0 : image.at(0, 0);
    for (const tk::Pixel p : image.pixels) {
        if (p == out.key) {
            ++out.keyPixels;
        } else if (out.format == ArtFormat::Jpeg && NearColour(p, out.key)) {
            ++out.nearKey;
        }
    }
    if (out.format == ArtFormat::Gif) {
        out.gifFrames = GifFrameCount(bytes);
        out.transparentCorner = GifCornerTransparent(bytes);
    }
    const tk::Region region = pakilo::ScanPictureRegion(image);
    out.rects = region.rects().size();
    out.record = std::make_unique<pakilo::RegionRecord>();
    switch (pakilo::StoreRegion(region, *out.record)) {
        case pakilo::StoreResult::Stored:
            out.verdict = Verdict::Ok;
            break;
        case pakilo::StoreResult::TooLarge:
            out.verdict = Verdict::TooLarge;
            // Dropped so that a record is present only with an Ok verdict.
            out.record.reset();
            break;
        case pakilo::StoreResult::Failed:
            // Unlike a failed decode, this keeps the size, key, counts and image.
            out.verdict = Verdict::Unreadable;
            out.reason = "its outline could not be turned into region data";
            out.record.reset();
            break;
    }
    out.image = std::move(image);
    return out;
}

std::string VerdictText(const PictureCheck& c) {
    switch (c.verdict) {
        case Verdict::Ok:
            return "ok";
        case Verdict::TooLarge:
            return "too large";
        case Verdict::Unreadable:
            break;
    }
    return "unreadable: " + c.reason;
}

std::string ColourText(tk::Pixel p) {
    // Exactly "#", six digits and the terminating zero.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", tk::red(p), tk::green(p), tk::blue(p));
    return text;
}

// On failure out is left untouched.
bool ParseColour(const std::string& text, tk::Pixel& out) {
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() != 6) return false;
    uint32_t v = 0;
    for (char c : hex) {
        uint32_t d = 0;
        if (c >= '0' && c <= '9') {
            d = static_cast<uint32_t>(c - '0');
        } else if (c >= 'a' && c <= 'f') {
            d = static_cast<uint32_t>(c - 'a' + 10);
        } else if (c >= 'A' && c <= 'F') {
            d = static_cast<uint32_t>(c - 'A' + 10);
        } else {
            return false;
        }
        v = v << 4 | d;
    }
    // Six digits fill just the low 24 bits, so the opaque alpha goes on top: "#F0F0F0" gives
    // 0xFFF0F0F0.
    out = 0xFF000000u | v;
    return true;
}

}  // namespace pakilo_check
