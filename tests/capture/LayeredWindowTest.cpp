/*
 * Drives the selection overlay with synthetic mouse and key events and checks what it captures,
 * reports and leaves behind. Most tests replace the backdrop with a recording one, so the
 * requested rectangles can be compared without a real screen picture. The start of a selection
 * lives with the caller rather than in the overlay, which lets tests inspect it after closing and
 * hand it on to a second overlay. The last test uses a real frozen backdrop and compares the
 * captured bytes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "capture/FrozenBackdrop.h"
#include "capture/LayeredWindow.h"
#include "capture/MonitorGeometry.h"
#include "capture/MonitorList.h"
#include "capture/SelectionLogic.h"
#include "common/Errors.h"

namespace glyphwell {
namespace {

// A backdrop that records what the overlay asks of it; its capture can be made to fail.
class RecordingBackdrop final : public OverlayBackdrop {
public:
    // Kept apart from the backdrop because the overlay takes ownership of that; the test can still
    // read the log and switch failures on afterwards.
    struct Log {
        int prepared = 0;
        std::vector<PixelRect> captures;
        bool failCapture = false;
    };
    explicit RecordingBackdrop(Log& log) : log_(log) {}

    void Prepare(QWidget&, const PixelRect&) override { ++log_.prepared; }
    [[nodiscard]] QRegion ChangedArea(const std::optional<PixelRect>&,
                                      const std::optional<PixelRect>&) const override {
        // A fixed, non-empty answer, enough for the overlay to have something to repaint.
        return QRegion(0, 0, 10, 10);
    }
    void Paint(QPainter&, const QRegion&, const std::optional<PixelRect>&) const override {}
    [[nodiscard]] PreviewBitmap Capture(const PixelRect& rect) const override {
        // Recorded before the failure is thrown, so a failed attempt also appears in the log.
        log_.captures.push_back(rect);
        if (log_.failCapture) {
            throw Error("Out of memory");
        }
        // The bitmap has the requested size, so a test can recognise the rectangle by the width
        // and height of what arrives.
        return PreviewBitmap::White32(static_cast<std::int32_t>(rect.Width()),
                                      static_cast<std::int32_t>(rect.Height()));
    }

private:
    // Being a reference, it can be written through by the const Capture. The log must outlive the
    // backdrop.
    Log& log_;
};

// Builds the event as Qt would describe a left-button drag: a press has the button both as cause
// and as held, a move only as held, a release only as cause. sendEvent delivers directly, so the
// handler has finished when this returns and an exception from it reaches the caller.
void Send(QWidget& widget, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

// Shows a fresh overlay for each test and collects what it hands out. SelectStart and log are
// declared before overlay, so both are still alive while it is destroyed.
class OverlayTest : public testing::Test {
protected:
    void SetUp() override {
        overlay = std::make_unique<TfrmLayered>(SelectStart, nullptr,
                                                std::make_unique<RecordingBackdrop>(log));
        overlay->onCapture = [this](PreviewBitmap picture) { captured.push_back(picture); };
        overlay->onMessage = [this](const QString& text) { messages.push_back(text); };
        overlay->show();  // not modal: the test drives it
    }

    SelectionStart SelectStart;  // the caller's, kept from one overlay to the next
    RecordingBackdrop::Log log;
    std::unique_ptr<TfrmLayered> overlay;
    std::vector<PreviewBitmap> captured;
    std::vector<QString> messages;
};

TEST_F(OverlayTest, IsAFramelessTopMostWindowAtTheOriginOverTheMonitors) {
    EXPECT_EQ(overlay->windowTitle(), QStringLiteral("LayeredWindow"));
    EXPECT_TRUE(overlay->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(overlay->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const MonitorLayout layout = CurrentMonitorLayout();
    // The expected area starts at (0, 0) and takes its size from the same layout helpers, so the
    // test does not depend on the machine's screens.
    EXPECT_EQ(overlay->Area(), (PixelRect{0, 0, TotalMonitorWidth(layout.primary, layout.monitors),
                                          MaxMonitorHeight(layout.primary, layout.monitors)}));
    EXPECT_EQ(overlay->geometry().topLeft(), QPoint(0, 0));
}

// The drag runs from the lower right to the upper left, so the corners must be put in order: (300,
// 250) to (100, 100) gives a rectangle of 200 × 150. The move in between captures nothing.
TEST_F(OverlayTest, ADragCapturesTheRectangleAndCloses) {
    Send(*overlay, QEvent::MouseButtonPress, {300, 250});
    Send(*overlay, QEvent::MouseMove, {200, 200});
    Send(*overlay, QEvent::MouseButtonRelease, {100, 100});
    ASSERT_EQ(log.captures, (std::vector<PixelRect>{{100, 100, 300, 250}}));
    ASSERT_EQ(captured.size(), 1U);
    EXPECT_EQ(captured[0].width, 200);
    EXPECT_EQ(captured[0].height, 150);
    EXPECT_FALSE(overlay->isVisible());
    // The result is Rejected even after a successful capture, so a caller learns of the picture
    // through onCapture and not through the dialog's result.
    EXPECT_EQ(overlay->result(), QDialog::Rejected);
}

TEST_F(OverlayTest, AFailedCopyIsReportedAndTheOverlayStaysOpenWithTheSelectionEnded) {
    log.failCapture = true;
    Send(*overlay, QEvent::MouseButtonPress, {10, 20});
    // No onError is set here, so the exception leaves the event handler and comes out of Send.
    EXPECT_THROW(Send(*overlay, QEvent::MouseButtonRelease, {30, 40}), Error);
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(captured.empty());
    EXPECT_FALSE(SelectStart.selecting);

    // The user may drag again.
    log.failCapture = false;
    Send(*overlay, QEvent::MouseButtonPress, {15, 25});
    Send(*overlay, QEvent::MouseButtonRelease, {35, 45});
    // One picture, although Capture was asked twice: the failed attempt delivered nothing.
    EXPECT_EQ(captured.size(), 1U);
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(OverlayTest, WithAnErrorReceiverAFailedCopyGoesToItAndNoExceptionLeavesTheEvent) {
    std::vector<std::string> reported;
    // The error arrives as an exception_ptr and has to be rethrown to read its text. With this
    // receiver set, the same failure as in the test before must no longer escape from the event.
    overlay->onError = [&](std::exception_ptr error) {
        try {
            std::rethrow_exception(error);
        } catch (const Error& failure) {
            reported.emplace_back(failure.what());
        }
    };
    log.failCapture = true;
    Send(*overlay, QEvent::MouseButtonPress, {10, 20});
    EXPECT_NO_THROW(Send(*overlay, QEvent::MouseButtonRelease, {30, 40}));
    EXPECT_EQ(reported, std::vector<std::string>{"Out of memory"});
    EXPECT_TRUE(overlay->isVisible());
    EXPECT_TRUE(captured.empty());
    EXPECT_FALSE(SelectStart.selecting);
}

// The press goes to one overlay and the release to another. The rectangle can only start at (100,
// 100) because both were given the same SelectStart.
TEST_F(OverlayTest, TheSelectionLastsFromOneOverlayToTheNext) {
    Send(*overlay, QEvent::MouseButtonPress, {100, 100});
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(overlay.get(), &escape);
    TfrmLayered next(SelectStart, nullptr, std::make_unique<RecordingBackdrop>(log));
    next.show();
    Send(next, QEvent::MouseButtonRelease, {300, 250});
    EXPECT_EQ(log.captures, (std::vector<PixelRect>{{100, 100, 300, 250}}));
}

// Esc leaves selecting true and the start point in place, the state that a following overlay
// carries on from.
TEST_F(OverlayTest, EscClosesWithoutCapturingAndKeepsTheSelection) {
    Send(*overlay, QEvent::MouseButtonPress, {10, 20});
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
    QApplication::sendEvent(overlay.get(), &escape);
    EXPECT_FALSE(overlay->isVisible());
    EXPECT_TRUE(log.captures.empty());
    EXPECT_TRUE(SelectStart.selecting);
    EXPECT_EQ(SelectStart.startX, 10);
    EXPECT_EQ(SelectStart.startY, 20);
}

// Return matters here because a dialog may answer it by pressing a default button; this one must
// stay open.
TEST_F(OverlayTest, OtherKeysDoNothing) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(overlay.get(), &enter);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(overlay.get(), &letter);
    EXPECT_TRUE(overlay->isVisible());
}

// Press and release at one point make an empty rectangle, which is neither captured nor reported,
// yet the overlay closes.
TEST_F(OverlayTest, AClickClosesWithoutCapturing) {
    Send(*overlay, QEvent::MouseButtonPress, {40, 40});
    Send(*overlay, QEvent::MouseButtonRelease, {40, 40});
    EXPECT_TRUE(log.captures.empty());
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(overlay->isVisible());
}

TEST_F(OverlayTest, AReleaseWithoutAPressUsesTheKeptStartPoint) {
    // Written after the overlay was made, yet the release sees it, since the overlay works on the
    // caller's object. The start point counts even though selecting is false.
    SelectStart = {false, 100, 100};
    Send(*overlay, QEvent::MouseButtonRelease, {300, 250});
    EXPECT_EQ(log.captures, (std::vector<PixelRect>{{100, 100, 300, 250}}));
}

// Coordinates are not clamped to the window, so a release at (-30, -20) becomes the top left
// corner of the rectangle.
TEST_F(OverlayTest, AReleaseOutsideTheOverlayComesAsItIs) {
    Send(*overlay, QEvent::MouseButtonPress, {50, 40});
    Send(*overlay, QEvent::MouseButtonRelease, {-30, -20});
    EXPECT_EQ(log.captures, (std::vector<PixelRect>{{-30, -20, 50, 40}}));
}

// Wayland: one overlay per screen, full screen on it, over that screen's picture taken
// beforehand; its coordinates are the screen's own pixels.
TEST(ScreenOverlay, CoversItsScreenAndCapturesFromItsOwnPicture) {
    SelectionStart selection;
    QScreen& screen = *QGuiApplication::primaryScreen();
    const qreal ratio = screen.devicePixelRatio();
    // Qt gives the geometry in device-independent units; multiplying by the ratio turns it into
    // real pixels, and rounding absorbs fractional ratios. A width of 1366 at ratio 1.5 gives
    // 2049.
    const auto width = static_cast<std::int32_t>(std::lround(screen.geometry().width() * ratio));
    const auto height = static_cast<std::int32_t>(std::lround(screen.geometry().height() * ratio));
    PreviewBitmap picture = PreviewBitmap::White32(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* pixel = picture.Row(y) + static_cast<std::size_t>(x) * 4;
            pixel[0] = static_cast<std::uint8_t>(x);
            pixel[1] = static_cast<std::uint8_t>(y);
            // Red holds the high parts that the other two bytes lose. Pixel (300, 270) becomes
            // blue 44, green 14 and red 1 × 16 + 1 = 17.
            pixel[2] = static_cast<std::uint8_t>((x >> 8) * 16 + (y >> 8));
        }
    }
    TfrmLayered overlay(selection, nullptr, std::make_unique<FrozenBackdrop>(picture));
    std::vector<PreviewBitmap> captured;
    overlay.onCapture = [&captured](PreviewBitmap taken) { captured.push_back(taken); };
    // The screen is assigned first, and Area is already its full pixel size before the overlay is
    // shown.
    overlay.CoverScreen(screen);
    EXPECT_EQ(overlay.Area(), (PixelRect{0, 0, width, height}));
    overlay.ShowOnScreen();
    EXPECT_TRUE(overlay.isFullScreen());

    Send(overlay, QEvent::MouseButtonPress, {30, 20});
    Send(overlay, QEvent::MouseMove, {10, 10});
    Send(overlay, QEvent::MouseButtonRelease, {10, 10});
    ASSERT_EQ(captured.size(), 1U);
    EXPECT_EQ(captured[0].width, 20);
    EXPECT_EQ(captured[0].height, 10);
    for (std::int32_t y = 0; y < 10; ++y) {
        // The drag from (30, 20) to (10, 10) selects 20 × 10 pixels, so row y of the capture must
        // equal 80 bytes of picture row 10 + y, starting at column 10.
        EXPECT_EQ(0, std::memcmp(captured[0].Row(y), picture.Row(10 + y) + 10 * 4, 20 * 4)) << y;
    }
    EXPECT_FALSE(overlay.isVisible());
}

}  // namespace
}  // namespace glyphwell
