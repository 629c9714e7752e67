#pragma once

#include <string_view>

namespace glyphwell {

// Whether a recognition reply (UTF-8 text) says the service no longer accepts the access
// token: the reply object's own "error_code" is 110 (token invalid) or 111 (token expired).
// Read by a small scan rather than a JSON parser, but one that knows strings and nesting:
// the key counts only outside every string and directly in the outermost object, so a
// recognised line ("words") or a nested object holding the same text never counts.
bool RefusesToken(std::string_view reply);

// Whether a recognition reply is the service's refusal of any kind: the reply object's own
// "error_code", whatever its value (read as RefusesToken reads it).
bool ReportsAnError(std::string_view reply);

}  // namespace glyphwell
