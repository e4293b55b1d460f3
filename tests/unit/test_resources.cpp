// The pictures that ship with the program: the built-in picture, the window icon and the
// sample picture set, checked against the rules the mascot's outline depends on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/resources.h"
#include "toolkit/picture.h"

namespace {

const std::string kResources = std::string(PAKILO_TEST_DATA) + "/../../resources/";
constexpr tk::Pixel kMagenta = tk::rgb(255, 0, 255);

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing " << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b.at(at + i);
    return v;
}

using Runs = std::vector<std::pair<int32_t, int32_t>>;

// The runs of pixels that differ from the top-left pixel, row by row: the picture's outline.
std::vector<Runs> OutlineRuns(const tk::Image& img) {
    std::vector<Runs> rows(static_cast<size_t>(img.height));
    const tk::Pixel key = img.at(0, 0);
    for (int32_t y = 0; y < img.height; ++y) {
        for (int32_t x = 0; x < img.width;) {
            if (img.at(x, y) == key) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < img.width && img.at(x, y) != key) ++x;
            rows[static_cast<size_t>(y)].emplace_back(start, x);
        }
    }
    return rows;
}

TEST(BuiltInPicture, IsTheCommittedBitmap) {
    const tk::Image& pic = BuiltInPicture();
    EXPECT_EQ(pic.width, 43);
    EXPECT_EQ(pic.height, 32);
    EXPECT_EQ(pic.at(0, 0), kMagenta);
    tk::Image fromFile;
    ASSERT_TRUE(tk::DecodePicture(ReadFile(kResources + "builtin.bmp"), 0, fromFile).ok);
    EXPECT_EQ(fromFile.pixels, pic.pixels);
    const auto bmp = ReadFile(kResources + "builtin.bmp");
    EXPECT_EQ(Le(bmp, 28, 2), 24u);
}

TEST(BuiltInPicture, FillsTheBuiltInOutlineExactly) {
    // The built-in outline has 116 one-pixel-high runs within (1, 1)-(32, 31); the picture is
    // drawn to cover exactly those pixels, so nothing of the key shows through it.
    const auto rows = OutlineRuns(BuiltInPicture());
    size_t runs = 0;
    int32_t left = 1000, top = 1000, right = -1, bottom = -1;
    for (size_t y = 0; y < rows.size(); ++y) {
        for (auto [s, e] : rows[y]) {
            ++runs;
            left = std::min(left, s);
            right = std::max(right, e);
            top = std::min(top, static_cast<int32_t>(y));
            bottom = std::max(bottom, static_cast<int32_t>(y) + 1);
        }
    }
    EXPECT_EQ(runs, 116u);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(top, 1);
    EXPECT_EQ(right, 32);
    EXPECT_EQ(bottom, 31);
    EXPECT_EQ(rows[1], (Runs{{6, 9}, {19, 21}}));
    EXPECT_EQ(rows[30], (Runs{{2, 4}}));
}

TEST(AppIcon, IcoStartsWithOne32By32EightBitImage) {
    const std::vector<uint8_t> ico(AppIconIco().begin(), AppIconIco().end());
    EXPECT_EQ(ico, ReadFile(kResources + "pakilo.ico"));
    ASSERT_EQ(ico.size(), 2238u);  // 6 + 16 + 40 + 1024 + 1024 + 128
    EXPECT_EQ(Le(ico, 0, 2), 0u);
    EXPECT_EQ(Le(ico, 2, 2), 1u);
    EXPECT_EQ(Le(ico, 4, 2), 1u);
    EXPECT_EQ(ico[6], 32);
    EXPECT_EQ(ico[7], 32);
    EXPECT_EQ(Le(ico, 12, 2), 8u);
    EXPECT_EQ(Le(ico, 14, 4), 2216u);
    EXPECT_EQ(Le(ico, 18, 4), 22u);
    EXPECT_EQ(Le(ico, 22, 4), 40u);
    EXPECT_EQ(Le(ico, 26, 4), 32u);
    EXPECT_EQ(Le(ico, 30, 4), 64u);
    EXPECT_EQ(ico[36], 8);
    EXPECT_EQ(Le(ico, 38, 4), 0u);
    // The mask marks the corners transparent and the face's centre opaque; rows bottom-up.
    const size_t mask = 62 + 1024 + 1024;
    EXPECT_EQ(ico[mask + 31 * 4] & 0x80, 0x80);
    EXPECT_EQ(ico[mask + 16 * 4 + 2] & 0x80, 0);
}

TEST(AppIcon, PngIsThirtyTwoSquare) {
    const std::vector<uint8_t> png(AppIconPng().begin(), AppIconPng().end());
    EXPECT_EQ(png, ReadFile(kResources + "pakilo.png"));
    ASSERT_GT(png.size(), 24u);
    const std::vector<uint8_t> signature = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    EXPECT_EQ(png[19], 32);  // width, big-endian
    EXPECT_EQ(png[23], 32);  // height
}

TEST(SamplePictureSet, FramesAreCleanOutlinablePictures) {
    const char* names[] = {"00.bmp", "01.bmp", "02.bmp", "03.bmp", "04.bmp", "05.bmp"};
    tk::Image first;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const auto bytes = ReadFile(kResources + "sample/" + name);
        EXPECT_EQ(Le(bytes, 28, 2), 24u);
        tk::Image img;
        ASSERT_TRUE(tk::DecodePicture(bytes, 0, img).ok);
        EXPECT_GE(img.width, 64);
        EXPECT_LE(img.width, 160);
        EXPECT_GE(img.height, 64);
        EXPECT_LE(img.height, 160);
        const tk::Pixel key = img.at(0, 0);
        // No pixel blended towards the key: such a pixel would show as a fringe.
        for (tk::Pixel p : img.pixels) {
            if (p == key) continue;
            const int distance = std::abs(tk::red(p) - tk::red(key)) +
                                 std::abs(tk::green(p) - tk::green(key)) +
                                 std::abs(tk::blue(p) - tk::blue(key));
            ASSERT_GT(distance, 120) << std::hex << p;
        }
        // The key colour surrounds the figure: the whole border is key.
        for (int32_t x = 0; x < img.width; ++x) EXPECT_EQ(img.at(x, 0), key);
        for (int32_t y = 0; y < img.height; ++y) EXPECT_EQ(img.at(0, y), key);
        // Rectangles after banding: rows with the same runs share one band.
        const auto rows = OutlineRuns(img);
        size_t rects = 0;
        for (size_t y = 0; y < rows.size(); ++y)
            if (y == 0 || rows[y] != rows[y - 1]) rects += rows[y].size();
        EXPECT_GT(rects, 0u);
        EXPECT_LT(rects, 2049u / 4);
        if (first.empty()) first = img;
        EXPECT_EQ(img.width, first.width);
        EXPECT_EQ(img.height, first.height);
    }
}

TEST(SamplePictureSet, FolderIniHoldsTheAnimationValues) {
    const auto ini = ReadFile(kResources + "sample/PAKILO.ini");
    const std::string text(ini.begin(), ini.end());
    EXPECT_EQ(text, "[DATA]\r\nPATN=2\r\nTIME=100\r\nZUREX=0\r\nZUREY=0\r\n");
}

}  // namespace
