// A set decoded ahead of its slots on worker threads: every picture and every reason comes
// out as from one picture after the other, in the set's order, whatever the number of
// threads and however little memory the set may take.
#include <string>
#include <vector>

#include "region/picture_to_region.h"
#include "tests/unit/region_fixture.h"
#include "toolkit/picture.h"

namespace {

using rgn_test::kInk;
using rgn_test::kKey;

class DecodeAhead : public rgn_test::RgnTest {
  protected:
    // Pictures of growing size, with the faults a set meets between them: a file that is
    // not there, an empty one, one that is no picture, one cut short.
    std::vector<std::string> mixedSet() {
        std::vector<std::string> paths;
        for (int i = 0; i < 12; ++i) {
            tk::Image img(20 + 7 * i, 10 + 3 * i, kKey);
            for (int y = 2; y < img.height - 2; ++y)
                for (int x = i % 5; x < img.width - 1; ++x)
                    img.at(x, y) = tk::rgb(10, 20, static_cast<uint8_t>(30 + i));
            img.at(img.width - 1, img.height - 1) = kInk;
            const std::string name = "p" + std::to_string(i) + ".bmp";
            std::vector<uint8_t> bytes = testsupport::EncodeBmp24(img);
            if (i == 3) bytes.clear();
            if (i == 5) bytes = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};
            if (i == 8) bytes.resize(bytes.size() / 2);
            paths.push_back(file(name, bytes));
            if (i == 6) paths.push_back(tk::FromNativePath(dir_ / "missing.bmp"));
        }
        // And every format's forms, a progressive JPEG (whose coefficients count as memory
        // in flight) among them.
        for (const char* name : {"progressive.jpg", "halves.jpg", "grey.jpg", "interlaced.gif",
                                 "transparent.gif", "rle8.bmp", "pal4.bmp", "alpha32.bmp"}) {
            paths.push_back(
                tk::FromNativePath(std::filesystem::path(PAKILO_TEST_DATA) / "pictures" / name));
        }
        return paths;
    }
};

TEST_F(DecodeAhead, EveryPictureAndReasonComesInOrderAsOneAfterTheOther) {
    const std::vector<std::string> paths = mixedSet();
    std::vector<pakilo::DecodedPicture> alone;
    for (const std::string& p : paths) alone.push_back(pakilo::DecodeForSlot(p));
    // The faults are there to be met: a set of only good pictures would prove less.
    int refused = 0;
    for (const pakilo::DecodedPicture& d : alone) refused += d.status.ok ? 0 : 1;
    ASSERT_EQ(refused, 4);
    struct Case {
        unsigned workers;
        uint64_t budget;
    };
    // Enough memory for all, for about two pictures at a time, and none: a picture then
    // decodes only when its turn comes, and still decodes.
    for (const Case c : {Case{0, UINT64_MAX}, Case{1, UINT64_MAX}, Case{3, UINT64_MAX},
                         Case{8, UINT64_MAX}, Case{4, 2 * 100 * 50 * 4}, Case{4, 0}}) {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, budget " << c.budget);
        for (int round = 0; round < 5; ++round) {
            pakilo::PictureDecodeAhead ahead(paths, c.budget, c.workers);
            for (size_t i = 0; i < paths.size(); ++i) {
                SCOPED_TRACE(paths[i]);
                const pakilo::DecodedPicture d = ahead.take(i);
                EXPECT_EQ(d.status.ok, alone[i].status.ok);
                EXPECT_EQ(d.status.reason, alone[i].status.reason);
                EXPECT_EQ(d.image.width, alone[i].image.width);
                EXPECT_EQ(d.image.height, alone[i].image.height);
                EXPECT_TRUE(d.image.pixels == alone[i].image.pixels);
                // Kept as a slot would keep it: the budget shrinks by what was kept.
                ahead.settled(d.image.pixels.size() * sizeof(tk::Pixel));
            }
        }
    }
}

TEST_F(DecodeAhead, ALoadOvertakenHalfWayStopsItsWorkers) {
    const std::vector<std::string> paths = mixedSet();
    for (const unsigned workers : {2u, 8u}) {
        for (const uint64_t budget : {uint64_t{0}, UINT64_MAX}) {
            pakilo::PictureDecodeAhead ahead(paths, budget, workers);
            EXPECT_TRUE(ahead.take(0).status.ok);
            ahead.settled(0);
            // Destroyed here, with pictures decoded, being decoded and waiting for memory.
        }
    }
}

}  // namespace

namespace {

// Decoded frames are laid side by side in memory of their own: frames of many sizes, kept,
// freed in a scattered order and decoded again, each keep their own pixels.
TEST(FrameMemory, FramesKeptSideBySideKeepTheirOwnPixels) {
    auto picture = [](int i) {
        tk::Image img(130 + 37 * (i % 9), 140 + 23 * (i % 7), tk::rgb(1, 2, 3));
        for (int32_t y = 0; y < img.height; ++y)
            for (int32_t x = 0; x < img.width; ++x)
                img.at(x, y) = tk::rgb(static_cast<uint8_t>(i), static_cast<uint8_t>(x),
                                       static_cast<uint8_t>(y));
        return img;
    };
    std::vector<std::vector<uint8_t>> files;
    for (int i = 0; i < 40; ++i) files.push_back(testsupport::EncodeBmp24(picture(i)));
    std::vector<tk::Image> kept(files.size());
    auto decode = [&](size_t i) {
        ASSERT_TRUE(tk::DecodePicture(files[i], tk::kTransparentKey, kept[i]).ok);
    };
    auto check = [&](size_t i) {
        const tk::Image want = picture(static_cast<int>(i));
        EXPECT_TRUE(kept[i].pixels ==
                    std::vector<tk::Pixel>(want.pixels.begin(), want.pixels.end()))
            << i;
    };
    for (size_t i = 0; i < files.size(); ++i) decode(i);
    for (size_t i = 0; i < files.size(); ++i) check(i);
    for (size_t i = 0; i < files.size(); i += 3) kept[i] = tk::Image();
    for (size_t i = 1; i < files.size(); i += 3) check(i);
    for (size_t i = 0; i < files.size(); i += 3) decode(i);
    // A copy lives apart from its frame.
    const tk::Image copy = kept[4];
    kept[4] = tk::Image();
    const tk::Image four = picture(4);
    EXPECT_TRUE(copy.pixels == std::vector<tk::Pixel>(four.pixels.begin(), four.pixels.end()));
    kept[4] = copy;
    for (size_t i = 0; i < files.size(); ++i) check(i);
}

// A small set is decoded on the loading thread (no worker's stack or arena stays behind); a
// set of more bytes gets the machine's workers. Missing files count for nothing.
TEST_F(DecodeAhead, OnlyALargerSetGetsWorkerThreads) {
    const std::string small = file("small.bmp", std::vector<uint8_t>(100 * 1024, 'x'));
    const std::string large = file("large.bmp", std::vector<uint8_t>(200 * 1024, 'x'));
    const std::string missing = tk::FromNativePath(dir_ / "missing.bmp");
    const unsigned machine = pakilo::PictureDecodeAhead::DefaultWorkers();
    struct Case {
        std::vector<std::string> paths;
        unsigned workers;
    };
    const Case cases[] = {
        {{}, 0},
        {{small, small}, 0},
        {{small, missing, small}, 0},
        {{small, large}, machine},
        {{large, large, missing}, machine},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(pakilo::PictureDecodeAhead::WorkersFor(cases[i].paths), cases[i].workers) << i;
    }
}

}  // namespace
