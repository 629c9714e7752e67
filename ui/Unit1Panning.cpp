#include "ui/Unit1.h"

// Preview panning and the wheel: Image1MouseDown/Move/Up, ScrollBox1MouseWheelDown/Up.
namespace glyphwell {

void TForm1::Image1MouseDown(int x, int y) {
    // Every button pans; the point under the pointer is the one that follows it.
    PanStart.panning = true;
    PanStart.grabX = x;
    PanStart.grabY = y;
}

void TForm1::Image1MouseMove(int x, int y) {
    const PanStep step =
        PanMove(PanStart,
                PanGeometry{Image1.x(), Image1.y(), Image1.width(), Image1.height(),
                            ScrollBox1.width(), ScrollBox1.height()},
                x, y);
    // The picture goes to its place first; the scroll bar then only reports the offset.
    if (step.horizontal) {
        Image1.move(step.horizontal->offset, Image1.y());
        ScrollBox1.SetHorzPositionKeepingContent(step.horizontal->scrollPosition);
    }
    if (step.vertical) {
        Image1.move(Image1.x(), step.vertical->offset);
        ScrollBox1.SetVertPositionKeepingContent(step.vertical->scrollPosition);
    }
}

void TForm1::Image1MouseUp(int, int) {
    PanStart.panning = false;
}

void TForm1::ScrollBox1MouseWheelDown() {
    ScrollBox1.ScrollLines(1);
}

void TForm1::ScrollBox1MouseWheelUp() {
    ScrollBox1.ScrollLines(-1);
}

}  // namespace glyphwell
