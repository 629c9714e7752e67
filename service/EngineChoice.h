#pragma once

#include <string_view>

namespace glyphwell {

// A press with no token and no AppID could only ask for a token without credentials: it
// uses the built-in recogniser instead, and nothing is sent. Every other press (a cached
// token, or keys set) goes to the cloud service.
inline bool UsesBuiltInEngine(std::string_view token, std::string_view appId) {
    return token.empty() && appId.empty();
}

}  // namespace glyphwell
