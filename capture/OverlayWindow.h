#pragma once

class QWidget;

namespace glyphwell {

// The overlay's window where one overlay spans every screen (X11, Windows): placed exactly
// where the overlay puts it, above every other window, panels included, and with the
// keyboard for Esc.

// Before the overlay is first shown. X11: the window manager is bypassed (an
// override-redirect window): it would keep a managed window out of its panels' space
// (xfwm4 moves it below a top panel, so the frozen screen is drawn low and the panel
// shows twice) or fit it to one screen. Windows: nothing; a topmost popup lies where it
// is put.
void BypassWindowManager(QWidget& overlay);

// Once the overlay is shown. X11: no window manager gives the keyboard to a window it does
// not manage, so the overlay takes the focus and grabs the keyboard (let go when it hides).
// Windows: nothing; showing the modal overlay activates it.
void TakeKeyboard(QWidget& overlay);

}  // namespace glyphwell
