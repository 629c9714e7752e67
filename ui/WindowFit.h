#pragma once

namespace glyphwell {

// Heights of the main window in logical pixels, without Qt.
struct WindowHeights {
    int preview;  // GroupBox2's fixed height
    int window;   // the client area's height when the window opens
};

struct ScreenRoom {
    int available;  // the screen's free area (panels excluded)
    int frame;      // the window frame's title bar and borders, top to bottom
};

// The heights that fit the room: the design's when the window's least height (with the
// design's preview) fits, else the preview shorter by what is missing, never below
// `leastPreview`; the window opens at the design's height or, where the room is smaller,
// as tall as the room allows but never below its least height.
[[nodiscard]] WindowHeights FitWindowHeights(WindowHeights design, int leastWindowHeight,
                                             int leastPreview, ScreenRoom room);

}  // namespace glyphwell
