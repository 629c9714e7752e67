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

// The whole exchange, however the service spaces its bytes: twice the time-out above, so
// that a server trickling a byte now and then cannot hold a press for ever.
inline constexpr std::chrono::milliseconds TokenDeadline{2 * TokenTimeout};
inline constexpr std::chrono::milliseconds RecognitionDeadline{2 * RecognitionTimeout};

}  // namespace glyphwell
