#pragma once

#include <cstdint>
#include <optional>

#include "capture/PixelRect.h"

namespace glyphwell {

// The selection state of the region capture. The main window keeps one and hands it to
// every overlay, so it lasts from one capture to the next: a release on an overlay that saw
// no press uses the start point left by the previous capture.
struct SelectionStart {
    bool selecting = false;
    std::int32_t startX = 0;  // overlay client coordinates = screen coordinates
    std::int32_t startY = 0;
};

// A press with any button starts (or restarts) the selection at its point.
void StartSelection(SelectionStart& state, std::int32_t x, std::int32_t y);

// What a pointer move at (x, y) shows: nothing while no selection runs, else the
// rectangle between the start point and the pointer, in either drag direction.
[[nodiscard]] std::optional<PixelRect> SelectionForMove(const SelectionStart& state, std::int32_t x,
                                                        std::int32_t y);

enum class ReleaseAction {
    Close,          // no rectangle (width or height 0): close, nothing captured
    EscapeMessage,  // Esc held: say "esc", then close, nothing captured
    Capture,        // copy `rect` of the screen into the preview, then close
};

struct ReleaseDecision {
    ReleaseAction action = ReleaseAction::Close;
    PixelRect rect;  // meaningful for Capture only

    friend bool operator==(const ReleaseDecision&, const ReleaseDecision&) = default;
};

// A release with any button at (x, y). Always ends the selection. When it captures, the
// start point becomes the rectangle's top-left corner and stays so afterwards; row y and
// column x (after normalising) lie outside the rectangle.
[[nodiscard]] ReleaseDecision DecideRelease(SelectionStart& state, std::int32_t x, std::int32_t y,
                                            bool escapeHeld);

}  // namespace glyphwell
