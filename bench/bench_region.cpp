// How fast a picture becomes region data, against the bare pixel scan and against the
// conversion a Qt program would write; and how fast a full record becomes a region again.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "toolkit/gdi_region.h"
#include "toolkit/region.h"
#include "toolkit/types.h"

#ifdef PAKILO_BENCH_QT
#include <QBitmap>
#include <QGuiApplication>
#include <QImage>
#include <QRegion>
#endif

namespace {

constexpr tk::Pixel kKey = tk::rgb(255, 0, 255);
constexpr uint32_t kRecordBytes = 32816;  // room for 2049 rectangles

struct Size {
    int32_t w, h;
};
constexpr Size kSizes[] = {{64, 64}, {256, 256}, {1024, 768}};

// A compact figure: one body, a head, no fringe; a few runs per row.
tk::Image compactFigure(Size s) {
    tk::Image image(s.w, s.h, kKey);
    const double cx = s.w / 2.0, cy = s.h * 0.6, rx = s.w * 0.35, ry = s.h * 0.35;
    const double hx = s.w / 2.0, hy = s.h * 0.2, hr = s.h * 0.15;
    for (int32_t y = 0; y < s.h; ++y) {
        for (int32_t x = 0; x < s.w; ++x) {
            const double bx = (x - cx) / rx, by = (y - cy) / ry;
            const double dx = x - hx, dy = y - hy;
            if (bx * bx + by * by <= 1.0 || dx * dx + dy * dy <= hr * hr) {
                image.at(x, y) = tk::rgb(30, 60, 90);
            }
        }
    }
    return image;
}

// A ragged figure: the same kind of body with a jagged fringe on every row and small holes
// of the key colour inside, so rows differ and carry several runs each.
tk::Image raggedFigure(Size s) {
    tk::Image image = compactFigure(s);
    std::mt19937 rng(42);
    for (int32_t y = 0; y < s.h; ++y) {
        const int32_t cut =
            static_cast<int32_t>(rng() % static_cast<uint32_t>(std::max(2, s.w / 16)));
        for (int32_t x = 0; x < cut; ++x) image.at(s.w / 2 - cut / 2 + x, y) = kKey;
        for (int k = 0; k < 3; ++k) {
            const auto x = static_cast<int32_t>(rng() % static_cast<uint32_t>(s.w));
            image.at(x, y) = rng() % 2 ? kKey : tk::rgb(200, 10, 10);
        }
    }
    return image;
}

const tk::Image& picture(int index, bool ragged) {
    static std::vector<tk::Image> compact, rough;
    if (compact.empty()) {
        for (Size s : kSizes) {
            compact.push_back(compactFigure(s));
            rough.push_back(raggedFigure(s));
        }
    }
    return ragged ? rough[static_cast<size_t>(index)] : compact[static_cast<size_t>(index)];
}

void setPixels(benchmark::State& state, const tk::Image& image) {
    state.SetItemsProcessed(state.iterations() * image.width * image.height);
}

// (a) The lower bound: every pixel read and compared with the key, nothing else.
void BM_ScanOnly(benchmark::State& state) {
    const tk::Image& image = picture(static_cast<int>(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        uint32_t opaque = 0;
        for (int32_t y = 0; y < image.height; ++y) {
            const tk::Pixel* row = image.row(y);
            for (int32_t x = 0; x < image.width; ++x) opaque += row[x] != kKey ? 1u : 0u;
        }
        benchmark::DoNotOptimize(opaque);
    }
    setPixels(state, image);
}

// (b) Ours: rows into spans, the one-pass builder, region data into a record.
void BM_OurConversion(benchmark::State& state) {
    const tk::Image& image = picture(static_cast<int>(state.range(0)), state.range(1) != 0);
    std::vector<uint8_t> record(kRecordBytes);
    size_t rects = 0;
    for (auto _ : state) {
        const tk::Region region = tk::regionOfPicture(image, image.at(0, 0));
        benchmark::DoNotOptimize(tk::GetRegionData(region, kRecordBytes, record.data()));
        benchmark::ClobberMemory();
        rects = region.rects().size();
    }
    state.counters["rects"] = static_cast<double>(rects);
    setPixels(state, image);
}

#ifdef PAKILO_BENCH_QT
// (c) What a Qt program would write.
void BM_QtConversion(benchmark::State& state) {
    const tk::Image& image = picture(static_cast<int>(state.range(0)), state.range(1) != 0);
    const QImage qimage(reinterpret_cast<const uchar*>(image.pixels.data()), image.width,
                        image.height, image.width * 4, QImage::Format_RGB32);
    size_t rects = 0;
    for (auto _ : state) {
        const QRgb key = qimage.pixel(0, 0);
        const QRegion region(QBitmap::fromImage(qimage.createMaskFromColor(key, Qt::MaskOutColor)));
        benchmark::DoNotOptimize(region.begin());
        rects = static_cast<size_t>(region.rectCount());
    }
    state.counters["rects"] = static_cast<double>(rects);
    setPixels(state, image);
}
#endif

// A full record: 2049 rectangles in banded form, rows that never repeat.
std::vector<uint8_t> fullRecord() {
    tk::RegionBuilder builder;
    for (int32_t y = 0; y < 683; ++y) {
        const int32_t shift = y % 7;
        const tk::Span spans[] = {{shift, 10 + shift}, {20, 30 + shift}, {40 + shift, 60}};
        builder.addRow(y, spans);
    }
    const tk::Region region = builder.finish();
    std::vector<uint8_t> bytes(tk::GetRegionData(region, 0, nullptr));
    tk::GetRegionData(region, static_cast<uint32_t>(bytes.size()), bytes.data());
    return bytes;
}

// (d) Every displayed frame rebuilds its region from the stored record.
void BM_ExtCreateRegionFullRecord(benchmark::State& state) {
    const std::vector<uint8_t> record = fullRecord();
    size_t rects = 0;
    for (auto _ : state) {
        const auto region =
            tk::ExtCreateRegion(static_cast<uint32_t>(record.size()), record.data());
        if (!region) {
            state.SkipWithError("the record was refused");
            break;
        }
        rects = region->rects().size();
        benchmark::DoNotOptimize(region->rects().data());
    }
    state.counters["rects"] = static_cast<double>(rects);
}

void pictureArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"size", "ragged"});
    for (int64_t size = 0; size < 3; ++size) {
        for (int64_t ragged = 0; ragged < 2; ++ragged) b->Args({size, ragged});
    }
}

BENCHMARK(BM_ScanOnly)->Apply(pictureArgs);
BENCHMARK(BM_OurConversion)->Apply(pictureArgs);
#ifdef PAKILO_BENCH_QT
BENCHMARK(BM_QtConversion)->Apply(pictureArgs);
#endif
BENCHMARK(BM_ExtCreateRegionFullRecord);

}  // namespace

int main(int argc, char** argv) {
#ifdef PAKILO_BENCH_QT
    // QBitmap needs a GUI application; no display is needed for it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
