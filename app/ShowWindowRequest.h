#pragma once

#include <string>
#include <string_view>

namespace glyphwell {

// What a plain second start (`glyphwell` without arguments, as the desktop's menu entry runs
// it) asks of the running instance, as one line over its local socket: "GLYPHWELL 1 SHOW\n".
// The instance brings its window forward, from the tray, minimised or behind other windows.
[[nodiscard]] std::string EncodeShowWindowRequest();

// Whether a message is that request, exactly.
[[nodiscard]] bool IsShowWindowRequest(std::string_view message);

}  // namespace glyphwell
