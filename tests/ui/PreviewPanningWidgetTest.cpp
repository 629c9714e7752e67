#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <ostream>
#include <string>
#include <vector>

#include "imaging/PreviewBitmap.h"
#include "tests/support/TestNames.h"
#include "ui/Unit1.h"

namespace glyphwell {
namespace {

constexpr int Resting = 5;  // Image1's design position in the box

// The real main window with a picture in its preview. Pointer positions are given in the
// box's client area and turned into Image1's coordinates, as the control would receive them.
class PreviewWidget : public ::testing::Test {
protected:
    void SetUp() override {
        form.show();
        QApplication::processEvents();
    }

    void ShowPicture(int width, int height) {
        form.SetPreviewPicture(PreviewBitmap::White32(width, height));
        QApplication::processEvents();
    }

    QScrollBar& Horz() { return *form.ScrollBox1.horizontalScrollBar(); }
    QScrollBar& Vert() { return *form.ScrollBox1.verticalScrollBar(); }
    QSize Client() { return form.ScrollBox1.viewport()->size(); }
    QPoint ImagePos() { return form.Image1.pos(); }
    QPoint InImage(QPoint onClient) { return onClient - form.Image1.pos(); }

    void SendMouse(QEvent::Type type, QPoint onClient, Qt::MouseButton button,
                   Qt::MouseButtons held) {
        const QPoint local = InImage(onClient);
        QMouseEvent event(type, local, form.Image1.mapToGlobal(local), button, held,
                          Qt::NoModifier);
        QApplication::sendEvent(&form.Image1, &event);
    }
    void Press(QPoint onClient, Qt::MouseButton button) {
        SendMouse(QEvent::MouseButtonPress, onClient, button, button);
    }
    void Move(QPoint onClient, Qt::MouseButtons held) {
        SendMouse(QEvent::MouseMove, onClient, Qt::NoButton, held);
    }
    void Release(QPoint onClient, Qt::MouseButton button) {
        SendMouse(QEvent::MouseButtonRelease, onClient, button, Qt::NoButton);
    }

    void Wheel(QWidget& target, int delta) {
        const QPointF at(target.width() / 2.0, target.height() / 2.0);
        QWheelEvent event(at, target.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&target, &event);
    }

    TForm1 form;
};

TEST_F(PreviewWidget, PictureRestsAtFiveFiveWithTheRangeItImplies) {
    ShowPicture(2000, 1500);
    EXPECT_EQ(ImagePos(), QPoint(Resting, Resting));
    EXPECT_EQ(Horz().value(), 0);
    EXPECT_EQ(Vert().value(), 0);
    EXPECT_EQ(Horz().maximum(), Resting + 2000 - Client().width());
    EXPECT_EQ(Vert().maximum(), Resting + 1500 - Client().height());
}

TEST_F(PreviewWidget, DragLeavesPictureAtItsOffsetWithScrollBarsShowingIt) {
    ShowPicture(2000, 1500);
    const QPoint grab(105, 105);
    form.Image1MouseDown(InImage(grab).x(), InImage(grab).y());
    const QPoint to = grab + QPoint(-300, -200);
    form.Image1MouseMove(InImage(to).x(), InImage(to).y());
    form.Image1MouseUp(InImage(to).x(), InImage(to).y());

    EXPECT_EQ(ImagePos(), QPoint(-295, -195));
    EXPECT_EQ(Horz().value(), 295);
    EXPECT_EQ(Vert().value(), 195);
    // The extent is now the picture alone: the 5-pixel margin is gone from the range.
    EXPECT_EQ(Horz().maximum(), 2000 - Client().width());
    EXPECT_EQ(Vert().maximum(), 1500 - Client().height());

    Horz().setValue(0);
    Vert().setValue(0);
    EXPECT_EQ(ImagePos(), QPoint(0, 0));
    Horz().setValue(Horz().maximum());
    EXPECT_EQ(form.Image1.x() + 2000, Client().width());  // flush with the right edge
}

TEST_F(PreviewWidget, DragNeverBringsTheEdgeToZeroAndStopsAtTheOuterSize) {
    ShowPicture(2000, 1500);
    const QPoint grab(105, 105);
    form.Image1MouseDown(InImage(grab).x(), InImage(grab).y());
    const QPoint right = grab + QPoint(+40, 0);  // from the resting place: would reach +45
    form.Image1MouseMove(InImage(right).x(), InImage(right).y());
    EXPECT_EQ(ImagePos(), QPoint(Resting, Resting));
    const QPoint far = grab + QPoint(-5000, 0);  // beyond the bound: ignored, not clamped
    form.Image1MouseMove(InImage(far).x(), InImage(far).y());
    EXPECT_EQ(ImagePos(), QPoint(Resting, Resting));
    const int lastLeft = form.ScrollBox1.width() - 2000 + 1;
    const QPoint edge = grab + QPoint(lastLeft - Resting, 0);
    form.Image1MouseMove(InImage(edge).x(), InImage(edge).y());
    EXPECT_EQ(ImagePos(), QPoint(lastLeft, Resting));
    EXPECT_EQ(Horz().value(), -lastLeft);
    EXPECT_LT(Horz().value(), Horz().maximum());  // the last columns only by the scroll bar
}

TEST_F(PreviewWidget, RangeFollowsThePictureWhateverResizesOrMovesIt) {
    ShowPicture(2000, 1500);
    form.Image1.SetImage(QImage(3000, 100, QImage::Format_RGB32));
    EXPECT_EQ(Horz().maximum(), Resting + 3000 - Client().width());
    form.Image1.move(-40, Resting);
    EXPECT_EQ(Horz().maximum(), 3000 - 40 - Client().width());
}

struct WheelCase {
    std::string name;
    int width;
    int height;
    bool startAtEnd;           // the vertical position at its largest before the wheel
    bool overScrollBar;        // turned over the vertical scroll bar instead of the picture
    std::vector<int> deltas;   // wheel messages, in 1/8 degree
    std::vector<int> offsets;  // vertical position after each, relative to the start
};

std::ostream& operator<<(std::ostream& out, const WheelCase& c) {
    return out << c.name;
}

const WheelCase WheelCases[] = {
    {"notch down scrolls one line", 2000, 1500, false, false, {-120, -120}, {8, 16}},
    {"notch up at the top does nothing", 2000, 1500, false, false, {120}, {0}},
    {"down then up returns", 2000, 1500, false, false, {-120, 120}, {8, 0}},
    {"fine wheel scrolls every third message",
     2000,
     1500,
     false,
     false,
     {-40, -40, -40, -40, -40, -40},
     {0, 0, 8, 8, 8, 16}},
    {"notch down at the end of the range does nothing", 2000, 1500, true, false, {-120}, {0}},
    {"notch up from the end scrolls one line", 2000, 1500, true, false, {120}, {-8}},
    {"over the scroll bar: one line per notch too", 2000, 1500, false, true, {-120}, {8}},
    {"picture smaller than the box: nothing", 100, 50, false, false, {-120, -120}, {0, 0}},
    {"wider only, height fits: nothing", 2000, 100, false, false, {-120}, {0}},
};

class WheelTable : public PreviewWidget, public ::testing::WithParamInterface<WheelCase> {};

TEST_P(WheelTable, ScrollsByLinesWithinTheRange) {
    const WheelCase& c = GetParam();
    ShowPicture(c.width, c.height);
    if (c.startAtEnd) {
        Vert().setValue(Vert().maximum());
    }
    const int start = Vert().value();
    QWidget& target = c.overScrollBar ? static_cast<QWidget&>(Vert()) : *form.ScrollBox1.viewport();
    for (std::size_t i = 0; i < c.deltas.size(); ++i) {
        Wheel(target, c.deltas[i]);
        EXPECT_EQ(Vert().value() - start, c.offsets[i]) << "after message " << i;
        EXPECT_EQ(form.Image1.y(), Resting - Vert().value()) << "the picture moves with it";
    }
    EXPECT_EQ(Horz().value(), 0);
    EXPECT_EQ(form.Image1.x(), Resting);
}

INSTANTIATE_TEST_SUITE_P(Cases, WheelTable, ::testing::ValuesIn(WheelCases),
                         [](const ::testing::TestParamInfo<WheelCase>& test) {
                             return testing::TestNameOf(test.param.name);
                         });

TEST_F(PreviewWidget, LeftButtonHoldsThePointerUntilItsRelease) {
    ShowPicture(2000, 1500);
    const QPoint outside(-200, 60);  // left of the box's client area
    Press({100, 60}, Qt::LeftButton);
    Move(outside, Qt::LeftButton);  // still the picture's: it follows
    EXPECT_EQ(ImagePos(), QPoint(Resting - 300, Resting));
    Release(outside, Qt::LeftButton);  // ends panning although off the picture
    const QPoint before = ImagePos();
    Move({20, 60}, Qt::NoButton);
    EXPECT_EQ(ImagePos(), before);
}

TEST_F(PreviewWidget, RightButtonReleasedElsewhereLeavesPanningOn) {
    ShowPicture(2000, 1500);
    Press({100, 60}, Qt::RightButton);
    Move({-200, 60}, Qt::RightButton);  // off the picture and without capture: not its move
    EXPECT_EQ(ImagePos(), QPoint(Resting, Resting));
    Release({-200, 60}, Qt::RightButton);  // not its release either
    Move({60, 60}, Qt::NoButton);          // over the picture, no button held: still panning
    EXPECT_EQ(ImagePos(), QPoint(Resting - 40, Resting));
    Release({60, 60}, Qt::MiddleButton);  // a release over the picture ends it
    Move({20, 60}, Qt::NoButton);
    EXPECT_EQ(ImagePos(), QPoint(Resting - 40, Resting));
}

}  // namespace
}  // namespace glyphwell
