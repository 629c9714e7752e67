#pragma once

#include <string>
#include <string_view>

namespace glyphwell {

// What a run that changed the settings files (`--set-keys`) tells each running instance, as
// one line over its local socket: "GLYPHWELL 1 SETTINGS\n". The instance reads its keys
// again and drops the token of the old ones.
[[nodiscard]] std::string EncodeSettingsChangedRequest();

// Whether a message is that request, exactly.
[[nodiscard]] bool IsSettingsChangedRequest(std::string_view message);

}  // namespace glyphwell
