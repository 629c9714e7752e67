// The X11 screen grab against private Xvfb servers of every depth they offer: palette
// (8), 15- and 16-bit true colour, 24-bit in 32-bit pixels, and 30-bit (10 bits a channel).
#include <gtest/gtest.h>
#include <signal.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "capture/CaptureBitmap.h"
#include "capture/ScreenGrab.h"
#include "common/Errors.h"
#include "tests/support/ChildProcess.h"

// Xlib last: its macros (None, Status, Bool) would clash with the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace glyphwell {
namespace {

constexpr int ScreenWidth = 64;
constexpr int ScreenHeight = 48;

// An Xvfb of its own (a free display number chosen by the server), made the display of
// this process while it runs.
// The server writes its display number to its stdout (-displayfd 1); its stderr is dropped.
class XvfbServer {
public:
    explicit XvfbServer(int depth)
        : process_({"Xvfb", "-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0",
                    std::to_string(ScreenWidth) + "x" + std::to_string(ScreenHeight) + "x" +
                        std::to_string(depth)},
                   testing::ChildOptions{.pipeStdin = false, .pipeStdout = true, .quiet = true}) {
        const std::string number = process_.ReadLine(std::chrono::seconds(15));
        if (number.empty()) {
            throw std::runtime_error("Xvfb gave no display number");
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    ~XvfbServer() {
        // A polite end first; the ChildProcess kills it if it has not ended by then.
        kill(process_.Pid(), SIGTERM);
        process_.Wait(std::chrono::seconds(10));
    }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

private:
    testing::ChildProcess process_;
};

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

struct Color {
    int red;
    int green;
    int blue;
};

// Paints the root window in four quadrants and returns the colours the server really
// shows there (after rounding to what the visual can hold), top-left first, clockwise.
std::array<Color, 4> PaintQuadrants(Display* display) {
    const std::array<Color, 4> wanted = {Color{255, 0, 0}, Color{0, 255, 0}, Color{200, 100, 50},
                                         Color{20, 40, 250}};
    const std::array<XRectangle, 4> quadrants = {
        XRectangle{0, 0, ScreenWidth / 2, ScreenHeight / 2},
        XRectangle{ScreenWidth / 2, 0, ScreenWidth / 2, ScreenHeight / 2},
        XRectangle{ScreenWidth / 2, ScreenHeight / 2, ScreenWidth / 2, ScreenHeight / 2},
        XRectangle{0, ScreenHeight / 2, ScreenWidth / 2, ScreenHeight / 2}};
    const Window root = DefaultRootWindow(display);
    const int screen = DefaultScreen(display);
    GC gc = XCreateGC(display, root, 0, nullptr);
    std::array<Color, 4> shown{};
    for (std::size_t index = 0; index < wanted.size(); ++index) {
        XColor color{};
        color.red = static_cast<unsigned short>(wanted[index].red * 257);
        color.green = static_cast<unsigned short>(wanted[index].green * 257);
        color.blue = static_cast<unsigned short>(wanted[index].blue * 257);
        EXPECT_NE(XAllocColor(display, DefaultColormap(display, screen), &color), 0);
        XSetForeground(display, gc, color.pixel);
        XFillRectangle(display, root, gc, quadrants[index].x, quadrants[index].y,
                       quadrants[index].width, quadrants[index].height);
        shown[index] = {color.red >> 8, color.green >> 8, color.blue >> 8};
    }
    XFreeGC(display, gc);
    XSync(display, False);
    return shown;
}

void ExpectPixel(const PreviewBitmap& picture, int x, int y, Color color, int tolerance) {
    const std::uint8_t* pixel = picture.Row(y) + x * 4;
    EXPECT_NEAR(pixel[2], color.red, tolerance) << "red at " << x << "," << y;
    EXPECT_NEAR(pixel[1], color.green, tolerance) << "green at " << x << "," << y;
    EXPECT_NEAR(pixel[0], color.blue, tolerance) << "blue at " << x << "," << y;
    EXPECT_EQ(pixel[3], 0xFF) << "alpha at " << x << "," << y;
}

constexpr Color White{255, 255, 255};

class GrabAtDepth : public ::testing::TestWithParam<int> {};

TEST_P(GrabAtDepth, ReadsTheScreenPixelsAndWhiteBeyondIt) {
    const int depth = GetParam();
    const XvfbServer server(depth);
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display);
    ASSERT_EQ(DefaultDepth(display.get(), DefaultScreen(display.get())), depth);
    const std::array<Color, 4> shown = PaintQuadrants(display.get());
    // The server's 16-bit colour and our 8-bit scaling may round differently by one.
    const int tolerance = depth >= 24 ? 0 : 1;

    // From 2 pixels left of and above the screen to 3 pixels past its right and bottom.
    const PreviewBitmap picture = GrabScreen({-2, -2, ScreenWidth + 3, ScreenHeight + 3});
    ASSERT_EQ(picture.width, ScreenWidth + 5);
    ASSERT_EQ(picture.height, ScreenHeight + 5);
    ASSERT_EQ(picture.bitsPerPixel, 32);
    ASSERT_EQ(picture.compression, CompressionRgb);
    const auto at = [&](int x, int y, Color color) {
        ExpectPixel(picture, x + 2, y + 2, color, tolerance);
    };
    at(0, 0, shown[0]);
    at(ScreenWidth / 2 - 1, ScreenHeight / 2 - 1, shown[0]);
    at(ScreenWidth / 2, 0, shown[1]);
    at(ScreenWidth - 1, 0, shown[1]);
    at(ScreenWidth - 1, ScreenHeight - 1, shown[2]);
    at(ScreenWidth / 2, ScreenHeight / 2, shown[2]);
    at(0, ScreenHeight - 1, shown[3]);
    at(ScreenWidth / 2 - 1, ScreenHeight / 2, shown[3]);
    at(-1, 0, White);
    at(-2, -2, White);
    at(0, -1, White);
    at(ScreenWidth, 5, White);
    at(5, ScreenHeight + 2, White);
}

INSTANTIATE_TEST_SUITE_P(Depths, GrabAtDepth, ::testing::Values(8, 15, 16, 24, 30),
                         [](const ::testing::TestParamInfo<int>& tested) {
                             return "Depth" + std::to_string(tested.param);
                         });

TEST(Grab, APartOfTheScreenStartsAtItsOwnCorner) {
    const XvfbServer server(24);
    const std::unique_ptr<Display, DisplayCloser> display(XOpenDisplay(nullptr));
    ASSERT_TRUE(display);
    const std::array<Color, 4> shown = PaintQuadrants(display.get());
    const PreviewBitmap picture = GrabScreen(
        {ScreenWidth / 2 - 1, ScreenHeight / 2 - 1, ScreenWidth / 2 + 1, ScreenHeight / 2 + 1});
    ASSERT_EQ(picture.width, 2);
    ASSERT_EQ(picture.height, 2);
    ExpectPixel(picture, 0, 0, shown[0], 0);
    ExpectPixel(picture, 1, 0, shown[1], 0);
    ExpectPixel(picture, 1, 1, shown[2], 0);
    ExpectPixel(picture, 0, 1, shown[3], 0);
}

TEST(Grab, AnAreaOffTheScreenIsWhite) {
    const XvfbServer server(24);
    const PreviewBitmap picture = GrabScreen({-50, -40, -10, -30});
    EXPECT_EQ(picture.pixels, std::vector<std::uint8_t>(picture.pixels.size(), 0xFF));
}

TEST(Grab, AHugeAreaIsAnErrorNotACrash) {
    const XvfbServer server(24);
    try {
        (void)GrabScreen({-2000000000, -2000000000, 2000000000, 2000000000});
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Out of memory");
    }
}

TEST(Grab, NoDisplayIsAnError) {
    setenv("DISPLAY", ":65000", 1);
    EXPECT_THROW((void)GrabScreen({0, 0, 4, 4}), Error);
}

}  // namespace
}  // namespace glyphwell
