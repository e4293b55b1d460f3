// What the mascot's layer-shell window works out by itself: its output, its margins, its input
// region, and whether it is used at all.
#include "toolkit/wayland/layer_geometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using tk::Rect;
using tk::wayland::ChooseMascotWindow;
using tk::wayland::InputRects;
using tk::wayland::LayerMargins;
using tk::wayland::MarginsFor;
using tk::wayland::MascotWindowKind;
using tk::wayland::MascotWindowOffer;
using tk::wayland::MascotWindowOverride;
using tk::wayland::OutputBox;
using tk::wayland::PickOutput;

// Two outputs side by side, the right one lower and larger (as sway lays out a laptop and a
// monitor): 0,0 1280x800 and 1280,200 1920x1080.
const std::vector<OutputBox> kTwo = {{0, 0, 1280, 800}, {1280, 200, 1920, 1080}};

TEST(LayerOutput, TheOneHoldingTheCornerThenTheMostOverlapThenTheNearest) {
    struct Case {
        Rect place;
        size_t want;
    } cases[] = {
        {{100, 100, 164, 164}, 0},      // inside the left one
        {{1280, 200, 1344, 264}, 1},    // the right one's own corner
        {{1250, 300, 1314, 364}, 0},    // straddling the edge: its corner decides
        {{1300, 150, 1364, 264}, 1},    // its corner above the right one, on neither: overlap
        {{1300, 100, 1364, 164}, 0},    // on neither, touching neither: the nearest is left
        {{-80, 300, -16, 364}, 0},      // left of everything: nearest
        {{4000, 1500, 4064, 1564}, 1},  // far below right: nearest
        {{1270, 150, 1334, 214}, 0},    // corner on the left one even though most is right
    };
    for (const Case& c : cases) {
        const std::optional<size_t> got = PickOutput(kTwo, c.place);
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(*got, c.want) << c.place.left << "," << c.place.top;
    }
    EXPECT_FALSE(PickOutput({}, {0, 0, 10, 10}).has_value());
}

TEST(LayerMargins, CountFromTheOutputsCornerAndGoNegativeBeyondIt) {
    // Perched on a window at 300,250: the mascot of 64 x 64 stands at 300,186.
    EXPECT_EQ(MarginsFor({300, 186, 364, 250}, kTwo[0]), (LayerMargins{186, 300}));
    // On the right output the margins count from its own corner.
    EXPECT_EQ(MarginsFor({1500, 400, 1564, 464}, kTwo[1]), (LayerMargins{200, 220}));
    // A window at the top of the screen: the mascot stands above it, partly beyond the edge.
    EXPECT_EQ(MarginsFor({40, -50, 104, 14}, kTwo[0]), (LayerMargins{-50, 40}));
}

TEST(LayerInput, TheOutlineWithinTheSurface) {
    const std::vector<Rect> outline = {
        {10, 0, 30, 1},    // a band within
        {-5, 1, 70, 2},    // wider than the surface: cut at both sides
        {20, 2, 20, 3},    // empty: dropped
        {0, 63, 64, 80},   // below the surface's end: cut
        {70, 10, 90, 20},  // wholly outside: dropped
    };
    EXPECT_EQ(InputRects(&outline, 64, 64),
              (std::vector<Rect>{{10, 0, 30, 1}, {0, 1, 64, 2}, {0, 63, 64, 64}}));
    // No outline: the whole surface takes the pointer; an empty outline: nothing does.
    EXPECT_EQ(InputRects(nullptr, 64, 48), (std::vector<Rect>{{0, 0, 64, 48}}));
    const std::vector<Rect> none;
    EXPECT_TRUE(InputRects(&none, 64, 48).empty());
    EXPECT_TRUE(InputRects(nullptr, 0, 48).empty());
}

TEST(MascotWindowChoice, LayerSurfaceOnlyWhereItCanPerchAndTheOverrideWhereItCan) {
    using K = MascotWindowKind;
    const std::optional<K> none;
    struct Case {
        MascotWindowOffer offer;
        std::optional<K> override;
        K want;
    } cases[] = {
        {{true, true, true}, none, K::LayerSurface},  // sway
        {{true, true, false}, none, K::X11},          // a layer shell but no window source
        {{true, false, true}, none, K::X11},          // no layer shell
        {{false, false, false}, none, K::X11},        // no compositor
        {{true, true, true}, K::X11, K::X11},         // the user wants the X window
        {{true, true, false}, K::LayerSurface, K::LayerSurface},  // forced without a source
        {{true, false, true}, K::LayerSurface, K::X11},           // cannot: no layer shell
        {{false, true, true}, K::LayerSurface, K::X11},           // cannot: no compositor
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseMascotWindow(c.offer, c.override), c.want)
            << c.offer.waylandDisplay << c.offer.layerShell << c.offer.windowSource;
    }
    EXPECT_EQ(MascotWindowOverride("layer-shell"), K::LayerSurface);
    EXPECT_EQ(MascotWindowOverride("x11"), K::X11);
    EXPECT_FALSE(MascotWindowOverride("").has_value());
    EXPECT_FALSE(MascotWindowOverride("wayland").has_value());
}

}  // namespace
