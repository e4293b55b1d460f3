// The cost of one displayed frame: ShowRGNPicture(1000 + k, Form1, true) on the headless
// desktop for a 256 x 256 picture, shown again unchanged and alternating with another.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "region/picture_holder.h"
#include "region/picture_to_region.h"
#include "region/region_display.h"
#include "region/region_state.h"
#include "region/region_store.h"
#include "tests/support/bmp.h"
#include "toolkit/gdi_region.h"
#include "toolkit/headless/headless_backend.h"
#include "toolkit/paths.h"

namespace {

// Both figures leave pixel (0, 0) in this colour: the compact one is round and starts at row 12,
// the ragged one leaves rows 0 to 7 untouched.
constexpr tk::Pixel kKey = tk::rgb(255, 0, 255);
constexpr int32_t kSide = 256;

class Mascot : public tk::Form {
  public:
    Mascot() : tk::Form("Form1") { setBorderStyle(tk::BorderStyle::None); }
};

// A body and a head: a couple of runs per row, rows merging into few bands at the top.
tk::Image compactFigure(int32_t shift) {
    tk::Image image(kSide, kSide, kKey);
    for (int32_t y = 0; y < kSide; ++y) {
        for (int32_t x = 0; x < kSide; ++x) {
            // The body is a circle of radius 90 around (128 + shift, 154), the head one of radius
            // 38 around (128 + shift, 50). They overlap in rows 64 to 88. With the largest shift
            // used here, 7, the body ends at x = 225, still inside the picture.
            const double bx = (x - 128.0 - shift) / 90.0, by = (y - 154.0) / 90.0;
            const double dx = x - 128.0 - shift, dy = y - 50.0;
            if (bx * bx + by * by <= 1.0 || dx * dx + dy * dy <= 38.0 * 38.0) {
                image.at(x, y) = tk::rgb(40, 90, static_cast<uint8_t>(y));
            }
        }
    }
    return image;
}

// Fur: a figure whose edge changes on every row and with a few holes, so every row is a
// band of several rectangles (well below the 2049 a record holds).
tk::Image raggedFigure(int32_t shift) {
    tk::Image image(kSide, kSide, kKey);
    for (int32_t y = 8; y < kSide - 8; ++y) {
        // Here shift is a phase in radians, so it changes the jagged edge instead of moving the
        // figure sideways. The left edge stays within 18 to 42 and the right within 214 to 238.
        const int32_t left = 30 + static_cast<int32_t>(12 * std::sin(y * 0.9 + shift));
        const int32_t right = 226 - static_cast<int32_t>(12 * std::cos(y * 1.3 + shift));
        for (int32_t x = left; x < right; ++x) {
            // Holes are two pixels wide, 61 apart, and slide three pixels left per row: x = 98 and
            // 99 at y = 8, then 95 and 96 at y = 9. The margins keep a hole from merging with the
            // outside.
            const bool hole = (x + 3 * y) % 61 < 2 && x > left + 4 && x < right - 4;
            if (!hole) image.at(x, y) = tk::rgb(120, 80, 40);
        }
    }
    return image;
}

// A program with two frames loaded, the way a picture set is loaded.
struct Desktop {
    std::filesystem::path dir;
    std::unique_ptr<tk::headless::HeadlessBackend> hl;
    std::unique_ptr<tk::Application> app;
    std::unique_ptr<pakilo::RegionState> regions;

    explicit Desktop(tk::Image (*figure)(int32_t)) {
        dir = std::filesystem::temp_directory_path() / "pakilo-bench-display";
        std::filesystem::create_directories(dir);
        hl = std::make_unique<tk::headless::HeadlessBackend>(tk::FromNativePath(dir), "PAKILO");
        app = std::make_unique<tk::Application>(*hl);
        regions = std::make_unique<pakilo::RegionState>();
        // The shifts are 0 and 7, so the two frames differ in outline as well as in slot.
        for (int32_t k = 0; k < 2; ++k) {
            const auto bytes = testsupport::EncodeBmp24(figure(k * 7));
            const auto file = dir / ("frame" + std::to_string(k) + ".bmp");
            // The stream is a temporary, closed at the end of this statement, so the file is
            // complete before it is loaded below.
            std::ofstream(file, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            app->dispatch([&file] { pakilo::MakeRGNData(tk::FromNativePath(file), 0); });
        }
    }
    ~Desktop() {
        // The application was built on the backend and has to go first; the directory given to the
        // backend is removed last.
        app.reset();
        hl.reset();
        // With an error code a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Mascot& form() { return tk::Ref<Mascot>(); }
};

void run(benchmark::State& state, tk::Image (*figure)(int32_t), bool alternate) {
    // The library may call a benchmark several times with different iteration counts; each call
    // builds a new desktop and loads both frames outside the timed loop.
    Desktop d(figure);
    Mascot& f = d.form();
    // An untimed first display, so the loop starts with this picture already shown.
    pakilo::ShowRGNPicture(pakilo::kFirstPictureSlot, f, true);
    const uint32_t rects = pakilo::Regions().store.PictureRGNData[0].nCount();
    int32_t k = 0;
    for (auto _ : state) {
        // Flipped before the display: after the untimed slot 0 the loop shows 1, 0, 1, so every
        // timed pass changes the picture.
        if (alternate) k ^= 1;
        pakilo::ShowRGNPicture(pakilo::kFirstPictureSlot + k, f, true);
        benchmark::DoNotOptimize(f.image().generation());
    }
    if (d.app->ended()) state.SkipWithError("the program ended");
    state.counters["rects"] = rects;
    // A total for the whole run, not a figure per iteration.
    state.counters["shapes"] = static_cast<double>(d.hl->shapeUpdates(f));
}

// The parts of one display, to see where an unchanged frame's time goes.
enum class Part { Rebuild, Clear, Paint };
void part(benchmark::State& state, tk::Image (*figure)(int32_t), Part which) {
    Desktop d(figure);
    Mascot& f = d.form();
    pakilo::ShowRGNPicture(pakilo::kFirstPictureSlot, f, true);
    const pakilo::RegionRecord& record = pakilo::Regions().store.PictureRGNData[0];
    const tk::Picture picture =
        tk::Ref<pakilo::frm_RGN_Picture>().pPicture(pakilo::kFirstPictureSlot).picture();
    // A copy of the rectangles the first display left on the window; without that display there
    // might be no region to dereference.
    const std::vector<tk::Rect> clip = *f.windowRgn();
    for (auto _ : state) {
        switch (which) {
            case Part::Rebuild:
                benchmark::DoNotOptimize(
                    tk::ExtCreateRegion(record.dataSize(), record.bytes.data()));
                break;
            case Part::Clear:
                f.cls();
                break;
            case Part::Paint:
                f.selectClip(clip);
                f.paintPicture(picture, 0, 0);
                // Lifts the clip again, so each pass pays for setting and removing it and starts
                // unclipped.
                f.selectClip(std::nullopt);
                break;
        }
        benchmark::DoNotOptimize(f.image().generation());
    }
}

void BM_RaggedPartRebuildFromRecord(benchmark::State& s) {
    part(s, raggedFigure, Part::Rebuild);
}
void BM_RaggedPartClear(benchmark::State& s) {
    part(s, raggedFigure, Part::Clear);
}
void BM_RaggedPartPaintClipped(benchmark::State& s) {
    part(s, raggedFigure, Part::Paint);
}
void BM_CompactPartRebuildFromRecord(benchmark::State& s) {
    part(s, compactFigure, Part::Rebuild);
}
void BM_CompactPartPaintClipped(benchmark::State& s) {
    part(s, compactFigure, Part::Paint);
}

void BM_CompactSameFrame(benchmark::State& s) {
    run(s, compactFigure, false);
}
void BM_CompactAlternating(benchmark::State& s) {
    run(s, compactFigure, true);
}
void BM_RaggedSameFrame(benchmark::State& s) {
    run(s, raggedFigure, false);
}
void BM_RaggedAlternating(benchmark::State& s) {
    run(s, raggedFigure, true);
}

}  // namespace

BENCHMARK(BM_CompactSameFrame);
BENCHMARK(BM_CompactAlternating);
BENCHMARK(BM_RaggedSameFrame);
BENCHMARK(BM_RaggedAlternating);
BENCHMARK(BM_RaggedPartRebuildFromRecord);
BENCHMARK(BM_RaggedPartClear);
BENCHMARK(BM_RaggedPartPaintClipped);
BENCHMARK(BM_CompactPartRebuildFromRecord);
BENCHMARK(BM_CompactPartPaintClipped);
BENCHMARK_MAIN();
