#include "Unit1.h"

// Preview panning and the wheel: Image1MouseDown/Move/Up, ScrollBox1MouseWheelDown/Up.
namespace glyphwell {

void TForm1::Image1MouseDown(int, int) {}

void TForm1::Image1MouseMove(int, int) {}

void TForm1::Image1MouseUp(int, int) {}

void TForm1::ScrollBox1MouseWheelDown() {}

void TForm1::ScrollBox1MouseWheelUp() {}

}  // namespace glyphwell
