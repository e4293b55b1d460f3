// Helper of the real-executable icon test (run.sh):
//   make DIR                  writes the fixture icons into DIR
//   patch EXE ICO             runs the icon patch
//   check-image RAW ICO TOL   RAW (an RT_ICON resource) shows ICO's 32 x 32 picture
//   check-dump DUMP ICO TOL   DUMP (the icon drawn over magenta by Windows) shows it too
// TOL is the largest difference allowed per colour channel of an opaque pixel.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "distribution/exe_icon_patch.h"
#include "distribution/ico_file.h"
#include "icon_fixtures.h"
#include "toolkit/files.h"
#include "toolkit/paths.h"

namespace {

using fixtures::Bytes;

int fail(const std::string& why) {
    std::fprintf(stderr, "%s\n", why.c_str());
    return 1;
}

std::string programPath(const char* native) {
    return tk::FromNativePath(native);
}

// A picture with a few colours: quarters of a disc, which a 4-bit image can hold.
IconPixels quarters() {
    IconPixels p = fixtures::MakeDisc(32, false);
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            uint32_t& c = p.argb[static_cast<size_t>(y * 32 + x)];
            if ((c >> 24) >= 128) {
                c = (x < 16) == (y < 16) ? 0xFF2060E0u : 0xFFF0D010u;
            }
        }
    }
    return p;
}

// A picture with about 200 colours, which an 8-bit image holds exactly.
IconPixels patches() {
    IconPixels p = fixtures::MakeDisc(32, false);
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            uint32_t& c = p.argb[static_cast<size_t>(y * 32 + x)];
            if ((c >> 24) >= 128) {
                const auto k = static_cast<uint32_t>((y / 2) * 16 + x / 2);
                c = 0xFF000000u | ((k * 37u) & 0xFFu) << 16 | ((k * 11u) & 0xFFu) << 8 |
                    (255u - k % 256u);
            }
        }
    }
    return p;
}

bool write(const std::filesystem::path& path, const Bytes& bytes) {
    return tk::WriteFileAtomic(tk::FromNativePath(path), bytes).ok;
}

int make(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    const IconPixels wide = fixtures::MakeDisc(48, true);
    const IconPixels mid = fixtures::MakeDisc(32, true);
    const IconPixels small = fixtures::MakeDisc(16, true);
    const Bytes multi = fixtures::MakeIco({{small, fixtures::MakeTrueColourImage(small, 32)},
                                           {mid, fixtures::MakeTrueColourImage(mid, 32)},
                                           {wide, fixtures::MakePng(wide)}});
    const Bytes base = fixtures::MakeClassicIcoOf(fixtures::MakeDisc(32, false), 8);
    const Bytes four = fixtures::MakeClassicIcoOf(quarters(), 4);
    const Bytes eight = fixtures::MakeClassicIcoOf(patches(), 8);
    // Two images, the 16 x 16 one first, as icon editors write them.
    const IconPixels tiny = fixtures::MakeDisc(16, true);
    const Bytes pair =
        fixtures::MakeIco({{tiny, fixtures::MakeTrueColourImage(tiny, 32)},
                           {fixtures::MakeDisc(32, false), Bytes(base.begin() + 22, base.end())}});
    if (base.size() != 2238 || four.size() != 766 || eight.size() != 2238) {
        return fail("the fixture pictures have too many colours");
    }
    if (!write(dir / "base8.ico", base) || !write(dir / "four.ico", four) ||
        !write(dir / "eight.ico", eight) || !write(dir / "multi.ico", multi) ||
        !write(dir / "pair.ico", pair)) {
        return fail("cannot write the fixture icons into " + dir.string());
    }
    return 0;
}

// The 32 x 32 picture of an icon file, as the patch chooses it.
bool pictureOf(const std::string& icoPath, IconPixels& out) {
    Bytes ico;
    std::vector<IcoEntry> entries;
    if (!tk::ReadWholeFile(icoPath, ico).ok || !ReadIcoDirectory(ico, icoPath, entries).ok) {
        return false;
    }
    const IcoEntry* chosen = nullptr;
    for (const IcoEntry& e : entries) {
        if (e.width == 32 && e.height == 32 && (!chosen || e.bitCount > chosen->bitCount)) {
            chosen = &e;
        }
    }
    return chosen != nullptr &&
           DecodeIconImage(std::span<const uint8_t>(ico).subspan(chosen->offset, chosen->size),
                           chosen->png, out)
               .ok;
}

int channelDistance(uint32_t a, uint32_t b) {
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        worst = std::max(worst, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                         static_cast<int>((b >> shift) & 0xFF)));
    }
    return worst;
}

// Compares got (ARGB; transparent where alpha is 0) with the icon's picture.
int compare(const IconPixels& got, const std::string& icoPath, int tolerance) {
    IconPixels want;
    if (!pictureOf(icoPath, want)) {
        return fail("cannot read the picture of " + icoPath);
    }
    if (got.width != 32 || got.height != 32) {
        return fail("the image is not 32 x 32");
    }
    int wrong = 0;
    for (int32_t y = 0; y < 32; ++y) {
        for (int32_t x = 0; x < 32; ++x) {
            const uint32_t w = want.at(x, y);
            const uint32_t g = got.at(x, y);
            const bool wantShown = (w >> 24) >= 128;
            const bool gotShown = (g >> 24) != 0;
            if (wantShown != gotShown || (wantShown && channelDistance(w, g) > tolerance)) {
                if (++wrong <= 5) {
                    std::fprintf(stderr, "pixel %d,%d: want %08X, got %08X\n", x, y, w, g);
                }
            }
        }
    }
    if (wrong != 0) {
        return fail(std::to_string(wrong) + " pixels differ from " + icoPath);
    }
    return 0;
}

int checkImage(const std::string& rawPath, const std::string& icoPath, int tolerance) {
    Bytes raw;
    IconPixels got;
    if (!tk::ReadWholeFile(rawPath, raw).ok) {
        return fail("cannot read " + rawPath);
    }
    if (tk::Status s = DecodeIconImage(raw, false, got); !s) {
        return fail(rawPath + ": " + s.reason);
    }
    return compare(got, icoPath, tolerance);
}

int checkDump(const std::string& dumpPath, const std::string& icoPath, int tolerance) {
    Bytes dump;
    if (!tk::ReadWholeFile(dumpPath, dump).ok || dump.size() != 32 * 32 * 4) {
        return fail("cannot read 32 x 32 pixels from " + dumpPath);
    }
    IconPixels got;
    got.width = 32;
    got.height = 32;
    for (size_t i = 0; i < 32 * 32; ++i) {
        const uint32_t rgb = uint32_t{dump[4 * i]} | (uint32_t{dump[4 * i + 1]} << 8) |
                             (uint32_t{dump[4 * i + 2]} << 16);
        // The ground was magenta: where it still shows, the icon is transparent.
        got.argb.push_back(rgb == 0xFF00FFu ? rgb : 0xFF000000u | rgb);
    }
    return compare(got, icoPath, tolerance);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 3) {
        return make(argv[2]);
    }
    if (command == "patch" && argc == 4) {
        const tk::Status s = ReplaceExeIcon(programPath(argv[2]), programPath(argv[3]));
        return s ? 0 : fail(s.reason);
    }
    if (command == "check-image" && argc == 5) {
        return checkImage(programPath(argv[2]), programPath(argv[3]), std::atoi(argv[4]));
    }
    if (command == "check-dump" && argc == 5) {
        return checkDump(programPath(argv[2]), programPath(argv[3]), std::atoi(argv[4]));
    }
    return fail(
        "usage: wine_icon_tool make DIR | patch EXE ICO | check-image RAW ICO TOL | "
        "check-dump DUMP ICO TOL");
}
