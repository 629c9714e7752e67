#include <QWidget>

#include "capture/OverlayWindow.h"

namespace glyphwell {

void BypassWindowManager(QWidget& overlay) {
    overlay.setWindowFlag(Qt::X11BypassWindowManagerHint);
}

void TakeKeyboard(QWidget& overlay) {
    // Qt sets the input focus itself for a window that bypasses the window manager. The
    // grab can fail while another program holds the keyboard; the focus still brings Esc
    // once that program lets go.
    overlay.activateWindow();
    overlay.grabKeyboard();
}

}  // namespace glyphwell
