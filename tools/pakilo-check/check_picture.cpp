#include "tools/pakilo-check/check_picture.h"

#include <cstdio>
#include <vector>

#include "region/picture_scan.h"
#include "toolkit/file_guard.h"
#include "toolkit/files.h"
#include "toolkit/picture.h"

namespace pakilo_check {

PictureCheck CheckPictureBytes(std::span<const uint8_t> bytes, tk::Pixel background) {
    PictureCheck out;
    tk::Image image;
    if (const tk::Status decoded = tk::DecodePicture(bytes, background, image); !decoded.ok) {
        out.reason = decoded.reason;
        return out;
    }
    out.width = image.width;
    out.height = image.height;
    out.key = image.empty() ? 0 : image.at(0, 0);
    const tk::Region region = pakilo::ScanPictureRegion(image);
    out.rects = region.rects().size();
    out.record = std::make_unique<pakilo::RegionRecord>();
    switch (pakilo::StoreRegion(region, *out.record)) {
        case pakilo::StoreResult::Stored:
            out.verdict = Verdict::Ok;
            break;
        case pakilo::StoreResult::TooLarge:
            out.verdict = Verdict::TooLarge;
            out.record.reset();
            break;
        case pakilo::StoreResult::Failed:
            out.verdict = Verdict::Unreadable;
            out.reason = "its outline could not be turned into region data";
            out.record.reset();
            break;
    }
    return out;
}

PictureCheck CheckPictureFile(const std::string& programPath, tk::Pixel background) {
    std::vector<uint8_t> bytes;
    // A FIFO or device would block the check, and a file larger than any picture the mascot
    // accepts is refused unread, as the mascot refuses it.
    if (const tk::Status read =
            tk::ReadPlainFile(programPath, tk::PictureFileLimit(programPath), bytes);
        !read.ok) {
        PictureCheck out;
        out.reason = read.reason;
        return out;
    }
    return CheckPictureBytes(bytes, background);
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
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", tk::red(p), tk::green(p), tk::blue(p));
    return text;
}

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
    out = 0xFF000000u | v;
    return true;
}

}  // namespace pakilo_check
