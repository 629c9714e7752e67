#pragma once

namespace glyphwell {

// Whether the Esc key is down at this moment, whichever window has the keyboard.
// False when the keyboard state cannot be read.
[[nodiscard]] bool IsEscapeKeyDown();

}  // namespace glyphwell
