/*
 * Fits the window to a small screen by shrinking the preview first.
 */
#include "ui/WindowFit.h"

#include <algorithm>

namespace glyphwell {

WindowHeights FitWindowHeights(WindowHeights design, int leastWindowHeight, int leastPreview,
                               ScreenRoom room) {
    const int roomForClient = room.available - room.frame;
    const int missing = std::max(0, leastWindowHeight - roomForClient);
    // With design.preview 300, leastWindowHeight 700, leastPreview 120 and roomForClient 620,
    // missing is 80, preview 220 and leastWithPreview 620.
    const int preview = std::max(std::min(leastPreview, design.preview), design.preview - missing);
    const int leastWithPreview = leastWindowHeight - (design.preview - preview);
    return {preview, std::max(leastWithPreview, std::min(design.window, roomForClient))};
}

}  // namespace glyphwell
