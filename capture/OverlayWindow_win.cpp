#include "capture/OverlayWindow.h"

namespace glyphwell {

void BypassWindowManager(QWidget&) {}

void TakeKeyboard(QWidget&) {}

}  // namespace glyphwell
