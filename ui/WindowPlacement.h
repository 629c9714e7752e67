#pragma once

class QWidget;

namespace glyphwell {

// Moves the window, frame included, to the middle of the primary screen's free area.
void CentreOnPrimaryScreen(QWidget& window);

}  // namespace glyphwell
