#pragma once

namespace glyphwell {

// Screen readers announce the main window as a window (a frame, named by its caption), as
// they do every other program's top-level window; left to Qt, a top-level QWidget
// subclass is announced as a plain pane ("filler"). Installs that once per process; call
// it before anything asks for the window's accessible interface (Qt keeps the first).
void InstallMainWindowAccessibility();

}  // namespace glyphwell
