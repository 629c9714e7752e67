#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "capture/DesktopLayout.h"
#include "capture/ScreenSource.h"

namespace glyphwell {
namespace {

// The colour of pixel (u, v) of screen `index`, in its own pixels: no two pixels of a
// layout share one, so a pixel read from the wrong screen or place shows.
RgbQuad OwnColour(std::size_t index, std::int32_t u, std::int32_t v) {
    return {static_cast<std::uint8_t>(u & 0xFF), static_cast<std::uint8_t>(v & 0xFF),
            static_cast<std::uint8_t>(index * 64 + (u >> 8) * 8 + (v >> 8)), 0xFF};
}

RgbQuad PixelAt(const PreviewBitmap& bitmap, std::int32_t x, std::int32_t y) {
    const std::uint8_t* pixel = bitmap.Row(y) + static_cast<std::size_t>(x) * 4;
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

// The desktop's picture as a Wayland desktop hands it out: the layout's bounding box at
// `pictureScale`, each screen of lower scale enlarged by repeating its pixels; black where
// no screen is.
PreviewBitmap DesktopPicture(const std::vector<ScreenPlacement>& layout, int pictureScale) {
    const PixelRect bounds = LayoutBounds(layout);
    PreviewBitmap picture;
    picture.width = static_cast<std::int32_t>(bounds.Width() * pictureScale);
    picture.height = static_cast<std::int32_t>(bounds.Height() * pictureScale);
    picture.pixels.assign(picture.Stride() * static_cast<std::size_t>(picture.height), 0);
    for (std::size_t index = 0; index < layout.size(); ++index) {
        const ScreenPlacement& screen = layout[index];
        for (std::int32_t y = 0; y < picture.height; ++y) {
            for (std::int32_t x = 0; x < picture.width; ++x) {
                const double logicalX = bounds.left + (x + 0.5) / pictureScale;
                const double logicalY = bounds.top + (y + 0.5) / pictureScale;
                if (logicalX < screen.logical.left || logicalX >= screen.logical.right ||
                    logicalY < screen.logical.top || logicalY >= screen.logical.bottom) {
                    continue;
                }
                const auto u = static_cast<std::int32_t>(
                    std::floor((logicalX - screen.logical.left) * screen.scale));
                const auto v = static_cast<std::int32_t>(
                    std::floor((logicalY - screen.logical.top) * screen.scale));
                const RgbQuad colour = OwnColour(index, u, v);
                std::uint8_t* pixel = picture.Row(y) + static_cast<std::size_t>(x) * 4;
                pixel[0] = colour.blue;
                pixel[1] = colour.green;
                pixel[2] = colour.red;
                pixel[3] = 0xFF;
            }
        }
    }
    return picture;
}

struct LayoutCase {
    std::string name;
    std::vector<ScreenPlacement> layout;
    int pictureScale;  // the highest scale of the layout
};

class ScreenPixelsOf : public testing::TestWithParam<LayoutCase> {};

TEST_P(ScreenPixelsOf, EveryScreenGetsExactlyItsOwnPixels) {
    const LayoutCase& tested = GetParam();
    const PreviewBitmap desktop = DesktopPicture(tested.layout, tested.pictureScale);
    for (std::size_t index = 0; index < tested.layout.size(); ++index) {
        const ScreenPlacement& screen = tested.layout[index];
        const PreviewBitmap own = ScreenPixels(desktop, tested.layout, screen);
        ASSERT_EQ(own.width, std::lround(screen.logical.Width() * screen.scale)) << index;
        ASSERT_EQ(own.height, std::lround(screen.logical.Height() * screen.scale)) << index;
        int wrong = 0;
        for (std::int32_t v = 0; v < own.height; ++v) {
            for (std::int32_t u = 0; u < own.width; ++u) {
                if (PixelAt(own, u, v) != OwnColour(index, u, v) && ++wrong <= 3) {
                    ADD_FAILURE() << "screen " << index << " pixel (" << u << ", " << v << ")";
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "screen " << index;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ScreenPixelsOf,
    testing::Values(
        LayoutCase{"OneScreenAtScale1", {{{0, 0, 320, 200}, 1.0}}, 1},
        LayoutCase{"OneScreenAtScale2", {{{0, 0, 160, 100}, 2.0}}, 2},
        LayoutCase{"TwoScreensAtScale1", {{{0, 0, 320, 200}, 1.0}, {{320, 0, 560, 150}, 1.0}}, 1},
        // The scale-1 screen appears enlarged twice in the picture; the taller one sets the
        // height and the lower part beside the shorter one is no screen's.
        LayoutCase{"Scale1BesideScale2", {{{0, 0, 320, 200}, 1.0}, {{320, 0, 480, 100}, 2.0}}, 2},
        LayoutCase{"Scale2BesideScale1", {{{0, 0, 160, 100}, 2.0}, {{160, 0, 480, 200}, 1.0}}, 2},
        // A screen left of and above the primary: the layout starts at negative coordinates.
        LayoutCase{"ScreenLeftOfAndAboveThePrimary",
                   {{{0, 0, 320, 200}, 1.0}, {{-160, -60, 0, 40}, 2.0}},
                   2}),
    [](const testing::TestParamInfo<LayoutCase>& tested) { return tested.param.name; });

TEST(ScreenPixels, WhatThePictureDoesNotHoldStaysWhite) {
    const std::vector<ScreenPlacement> layout = {{{0, 0, 4, 2}, 1.0}};
    const PreviewBitmap desktop = DesktopPicture(layout, 1);
    const auto isWhite = [](const PreviewBitmap& own) {
        for (std::int32_t y = 0; y < own.height; ++y) {
            for (std::int32_t x = 0; x < own.width; ++x) {
                if (PixelAt(own, x, y) != RgbQuad{0xFF, 0xFF, 0xFF, 0xFF}) {
                    return false;
                }
            }
        }
        return own.width > 0 && own.height > 0;
    };
    EXPECT_TRUE(isWhite(ScreenPixels(PreviewBitmap{}, layout, layout.front())));
    // A screen that came after the picture was taken lies outside it.
    EXPECT_TRUE(isWhite(ScreenPixels(desktop, layout, {{4, 0, 6, 2}, 1.0})));
}

struct SessionCase {
    std::string name;
    SessionFacts facts;
    ScreenSource expected;
};

class ScreenSourceFor : public testing::TestWithParam<SessionCase> {};

TEST_P(ScreenSourceFor, Session) {
    EXPECT_EQ(ChooseScreenSource(GetParam().facts), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, ScreenSourceFor,
    testing::Values(
        SessionCase{"QtOnWayland", {"wayland", true, false, false}, ScreenSource::DesktopPortal},
        SessionCase{
            "QtOnWaylandEgl", {"wayland-egl", true, true, true}, ScreenSource::DesktopPortal},
        SessionCase{"X11", {"xcb", false, true, false}, ScreenSource::Direct},
        SessionCase{"QtThroughXWayland", {"xcb", true, true, true}, ScreenSource::DesktopPortal},
        SessionCase{
            "WaylandWithoutAnXDisplay", {"xcb", true, false, false}, ScreenSource::DesktopPortal},
        // A real X server (a nested or virtual one) with a Wayland socket left in the
        // environment: its root window holds the screen.
        SessionCase{
            "XServerBesideAWaylandSocket", {"xcb", true, true, false}, ScreenSource::Direct},
        SessionCase{"Offscreen", {"offscreen", false, false, false}, ScreenSource::Direct}),
    [](const testing::TestParamInfo<SessionCase>& tested) { return tested.param.name; });

}  // namespace
}  // namespace glyphwell
