#pragma once

#include <string_view>

namespace glyphwell {

// The key of Config.ini's section 参数 that names the capture's global shortcut
// ("Ctrl+Alt+Shift+T"; empty or "none": no shortcut), read once at start.
inline constexpr std::string_view CaptureShortcutKey = "CaptureShortcut";

}  // namespace glyphwell
