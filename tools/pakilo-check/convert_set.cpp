#include "tools/pakilo-check/convert_set.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <system_error>
#include <vector>

#include "toolkit/picture.h"
#include "tools/pakilo-check/art_codec.h"
#include "tools/pakilo-check/check_folder.h"
#include "tools/pakilo-check/check_picture.h"
#include "tools/pakilo-check/native_files.h"
#include "tools/pakilo-check/natural_order.h"

namespace pakilo_check {

namespace fs = std::filesystem;

namespace {

struct Frame {
    std::string source;  // the file, and which of its frames for an animated GIF
    RgbaImage image;
    // A BMP or JPEG frame: the pixels the mascot reads, made transparent once the set's key
    // is known.
    tk::Image keyed;
    bool lossy = false;
};

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool endsWith(const std::string& s, const char* end) {
    const std::string e(end);
    return s.size() >= e.size() && s.compare(s.size() - e.size(), e.size(), e) == 0;
}

uint32_t rgbOf(const uint8_t* p) {
    return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
}

// A BMP or JPEG frame is opaque art on a key colour; JPEG's blur of that colour counts as
// the key too.
RgbaImage keyedToAlpha(const tk::Image& img, tk::Pixel key, bool lossy) {
    RgbaImage out(img.width, img.height);
    for (int32_t y = 0; y < img.height; ++y) {
        for (int32_t x = 0; x < img.width; ++x) {
            const tk::Pixel p = img.at(x, y);
            uint8_t* o = out.at(x, y);
            o[0] = tk::red(p);
            o[1] = tk::green(p);
            o[2] = tk::blue(p);
            const bool isKey = p == key || (lossy && NearColour(p, key));
            o[3] = isKey ? 0 : 255;
        }
    }
    return out;
}

// Every colour the opaque pixels of the frames use, one bit per 24-bit colour.
std::vector<bool> usedColours(const std::vector<const Frame*>& frames, int threshold) {
    std::vector<bool> used(size_t{1} << 24, false);
    for (const Frame* f : frames) {
        for (size_t i = 0; i + 3 < f->image.rgba.size(); i += 4) {
            const uint8_t* p = f->image.rgba.data() + i;
            if (p[3] >= threshold) used[rgbOf(p)] = true;
        }
    }
    return used;
}

// A key colour none of the colours in used is; the usual magenta when it is free, then
// other colours art seldom has. False when the frames use every colour there is.
bool freeColour(const std::vector<bool>& used, uint32_t& key) {
    for (const uint32_t c : {0xFF00FFu, 0x00FF00u, 0x00FFFFu, 0xFE00FEu, 0x01FF01u}) {
        if (!used[c]) {
            key = c;
            return true;
        }
    }
    for (uint32_t c = 0xFF00FF; c-- > 0;) {
        if (!used[c]) {
            key = c;
            return true;
        }
    }
    for (uint32_t c = 0xFF0100; c < (1u << 24); ++c) {
        if (!used[c]) {
            key = c;
            return true;
        }
    }
    return false;
}

std::vector<uint8_t> encodeBmp24(const RgbaImage& img, int threshold, uint32_t key, int border) {
    const int32_t w = img.width + 2 * border;
    const int32_t h = img.height + 2 * border;
    const uint32_t rowBytes = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    const uint32_t dataSize = rowBytes * static_cast<uint32_t>(h);
    std::vector<uint8_t> out(54 + size_t{dataSize}, 0);
    auto put16 = [&out](size_t at, uint32_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&out](size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, static_cast<uint32_t>(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    put32(22, static_cast<uint32_t>(h));  // positive: rows stored bottom-up
    put16(26, 1);
    put16(28, 24);
    put32(34, dataSize);
    put32(38, 2835);  // 72 dots per inch
    put32(42, 2835);
    for (int32_t y = 0; y < h; ++y) {
        const size_t row = 54 + static_cast<size_t>(h - 1 - y) * rowBytes;
        for (int32_t x = 0; x < w; ++x) {
            const int32_t sx = x - border;
            const int32_t sy = y - border;
            uint32_t c = key;
            if (sx >= 0 && sy >= 0 && sx < img.width && sy < img.height) {
                const uint8_t* p = img.at(sx, sy);
                if (p[3] >= threshold) c = rgbOf(p);
            }
            out[row + 3 * static_cast<size_t>(x)] = static_cast<uint8_t>(c);
            out[row + 3 * static_cast<size_t>(x) + 1] = static_cast<uint8_t>(c >> 8);
            out[row + 3 * static_cast<size_t>(x) + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    return out;
}

std::string hexColour(uint32_t c) {
    return ColourText(0xFF000000u | c);
}

}  // namespace

int ConvertSet(const std::string& srcText, const std::string& dstText,
               const ConvertOptions& options, std::string& report, std::string& errors) {
    const fs::path src = UserPath(srcText);
    const fs::path dst = UserPath(dstText);
    auto refuse = [&errors](const std::string& why) {
        errors += "pakilo-check: " + why + "\n";
        return 2;
    };
    std::error_code ec;
    if (!fs::is_directory(src, ec)) return refuse(srcText + " is not a folder");
    if (fs::exists(dst, ec)) {
        if (fs::equivalent(src, dst, ec))
            return refuse("the target folder is the source folder; give another one");
        if (!fs::is_directory(dst, ec)) return refuse(dstText + " is not a folder");
        if (!options.force && !fs::is_empty(dst, ec))
            return refuse(dstText + " is not empty; give an empty folder or --force");
    }

    std::vector<std::string> names;
    if (const tk::Status s = ListPlainFiles(src, names); !s.ok) return refuse(s.reason);
    std::vector<std::string> art;
    std::vector<std::string> inis;
    std::vector<std::string> failures;
    for (const std::string& n : names) {
        const std::string lower = lowerAscii(n);
        if (endsWith(lower, ".ini")) {
            inis.push_back(n);
            continue;
        }
        const bool artName = endsWith(lower, ".png") || endsWith(lower, ".bmp") ||
                             endsWith(lower, ".gif") || endsWith(lower, ".jpg") ||
                             endsWith(lower, ".jpeg") || endsWith(lower, ".webp") ||
                             endsWith(lower, ".tif") || endsWith(lower, ".tiff");
        std::vector<uint8_t> head;
        const bool known =
            ReadBytes(src / fs::path(n), head).ok && RecogniseArt(head) != ArtFormat::Unknown;
        if (artName || known) art.push_back(n);
    }
    std::stable_sort(art.begin(), art.end(),
                     [](const std::string& a, const std::string& b) { return NaturalLess(a, b); });

    std::vector<Frame> frames;
    for (const std::string& n : art) {
        std::vector<uint8_t> bytes;
        if (const tk::Status s = ReadBytes(src / fs::path(n), bytes); !s.ok) {
            failures.push_back(EscapedName(n) + ": " + s.reason);
            continue;
        }
        const ArtFormat format = RecogniseArt(bytes);
        std::vector<RgbaImage> decoded;
        std::string why;
        if (format == ArtFormat::Bmp || format == ArtFormat::Jpeg) {
            // The pixels the mascot itself reads from the file.
            tk::Image img;
            if (const tk::Status s = tk::DecodePicture(bytes, kDefaultBackground, img); !s.ok) {
                failures.push_back(EscapedName(n) + ": " + s.reason);
                continue;
            }
            frames.push_back({EscapedName(n), {}, std::move(img), format == ArtFormat::Jpeg});
            continue;
        } else if (!DecodeArtFrames(bytes, decoded, why)) {
            failures.push_back(EscapedName(n) + ": " + why);
            continue;
        }
        for (size_t k = 0; k < decoded.size(); ++k) {
            std::string source = EscapedName(n);
            if (decoded.size() > 1)
                source += " (frame " + std::to_string(k + 1) + " of " +
                          std::to_string(decoded.size()) + ")";
            frames.push_back({source, std::move(decoded[k]), {}, false});
        }
    }
    // A BMP or JPEG frame is art on a key colour: the colour most of their top-left pixels
    // have, so that a frame whose corner is part of the art loses its box as well.
    std::map<tk::Pixel, size_t> votes;
    tk::Pixel setKey = 0;
    size_t best = 0;
    for (const Frame& f : frames) {
        if (f.keyed.empty()) continue;
        if (++votes[f.keyed.at(0, 0)] > best) {
            best = votes[f.keyed.at(0, 0)];
            setKey = f.keyed.at(0, 0);
        }
    }
    for (Frame& f : frames) {
        if (f.keyed.empty()) continue;
        f.image = keyedToAlpha(f.keyed, setKey, f.lossy);
        f.keyed = tk::Image();
    }
    if (!failures.empty()) {
        errors += "pakilo-check: nothing was written; these files cannot be converted:\n";
        for (const std::string& f : failures) errors += "  " + f + "\n";
        return 1;
    }
    if (frames.empty()) {
        errors += "pakilo-check: " + srcText + " holds no PNG, BMP, GIF or JPEG picture\n";
        return 1;
    }

    // One key for the whole set when the frames leave a colour free between them, so that
    // the set keeps one key colour; otherwise each frame its own.
    std::vector<const Frame*> all;
    all.reserve(frames.size());
    for (const Frame& f : frames) all.push_back(&f);
    std::vector<uint32_t> keys(frames.size(), 0xFF00FF);
    uint32_t shared = 0;
    if (freeColour(usedColours(all, options.alphaThreshold), shared)) {
        std::fill(keys.begin(), keys.end(), shared);
    } else {
        for (size_t i = 0; i < frames.size(); ++i) {
            if (!freeColour(usedColours({&frames[i]}, options.alphaThreshold), keys[i]))
                return refuse(frames[i].source + " uses every colour; no key colour is left");
        }
    }
    // The mascot takes the top-left pixel's colour as the key, so that pixel must be
    // transparent; a border on every frame keeps the frames aligned with each other.
    int border = 0;
    for (const Frame& f : frames) {
        if (f.image.at(0, 0)[3] >= options.alphaThreshold) border = 1;
    }

    if (!fs::exists(dst, ec) && !fs::create_directories(dst, ec))
        return refuse("cannot create " + dstText + ": " + ec.message());
    size_t digits = 2;
    for (size_t n = frames.size() - 1; n >= 100; n /= 10) ++digits;
    std::vector<std::string> written;
    for (size_t i = 0; i < frames.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%0*zu.bmp", static_cast<int>(digits), i);
        const std::vector<uint8_t> bmp =
            encodeBmp24(frames[i].image, options.alphaThreshold, keys[i], border);
        if (const tk::Status s = WriteThroughTemporary(dst / name, bmp); !s.ok)
            return refuse(s.reason);
        written.push_back(name);
        report += frames[i].source + "\t->\t" + name + "\n";
    }
    for (const std::string& n : inis) {
        std::vector<uint8_t> bytes;
        tk::Status s = ReadBytes(src / fs::path(n), bytes);
        if (s.ok) s = WriteThroughTemporary(dst / fs::path(n), bytes);
        if (!s.ok) return refuse(s.reason);
        report += EscapedName(n) + "\t->\t" + EscapedName(n) + "\n";
    }
    report += std::to_string(frames.size()) + (frames.size() == 1 ? " frame" : " frames") +
              " written, key colour " +
              (std::all_of(keys.begin(), keys.end(), [&](uint32_t k) { return k == keys[0]; })
                   ? hexColour(keys[0])
                   : std::string("chosen for each frame"));
    if (border) report += ", a one-pixel transparent border around every frame";
    report += "\n";

    // Pictures that were in the target before and are now frames of the set as well.
    std::vector<std::string> there;
    if (ListPlainFiles(dst, there).ok) {
        for (const std::string& n : MatchingNames(there, kPicturePatterns)) {
            if (std::find(written.begin(), written.end(), n) == written.end())
                report += "note: " + EscapedName(n) +
                          " was there before and is loaded as a frame too; remove it\n";
        }
    }
    report += "\n";
    const FolderReport check = CheckFolder(dst, dstText, kDefaultBackground);
    report += RowsText(check);
    return ExitStatus(check);
}

}  // namespace pakilo_check
