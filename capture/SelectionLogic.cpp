/*
 * Holds the rules of a drag selection, free of any window code. A press stores the start point,
 * moves only read it, and a release ends the selection and decides what follows.
 */
#include "capture/SelectionLogic.h"

#include <algorithm>
#include <utility>

namespace glyphwell {

void StartSelection(SelectionStart& state, std::int32_t x, std::int32_t y) {
    state.selecting = true;
    state.startX = x;
    state.startY = y;
}

std::optional<PixelRect> SelectionForMove(const SelectionStart& state, std::int32_t x,
                                          std::int32_t y) {
    if (!state.selecting) {
        return std::nullopt;
    }
    return PixelRect{std::min(state.startX, x), std::min(state.startY, y),
                     std::max(state.startX, x), std::max(state.startY, y)};
}

ReleaseDecision DecideRelease(SelectionStart& state, std::int32_t x, std::int32_t y,
                              bool escapeHeld) {
    // The flag is not tested: a release counts even when this overlay saw no press.
    state.selecting = false;
    // Tested before Esc, so a release without a rectangle closes silently even with Esc held.
    if (x == state.startX || y == state.startY) {
        return {ReleaseAction::Close, {}};
    }
    if (escapeHeld) {
        return {ReleaseAction::EscapeMessage, {}};
    }
    // Each axis is ordered separately, writing back to the state: start (300, 100) and release
    // (100, 250) give the start (100, 100) and the rectangle (100, 100, 300, 250).
    if (x < state.startX) {
        std::swap(x, state.startX);
    }
    if (y < state.startY) {
        std::swap(y, state.startY);
    }
    return {ReleaseAction::Capture, PixelRect{state.startX, state.startY, x, y}};
}

}  // namespace glyphwell
