#pragma once

#include <chrono>
#include <string_view>

namespace glyphwell {

// The OAuth endpoint of the client-credentials grant; it takes no query.
inline constexpr std::string_view TokenPath = "/oauth/2.0/token";

// Each limit serves twice: for establishing the connection and for every single wait
// for data from the service (not for the exchange as a whole).
inline constexpr std::chrono::milliseconds TokenTimeout{15000};
inline constexpr std::chrono::milliseconds RecognitionTimeout{65000};

}  // namespace glyphwell
