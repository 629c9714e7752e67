#pragma once

#include <ctime>

namespace glyphwell {

// The broken-down local time of a moment (localtime_r here, localtime_s on Windows).
std::tm ToLocalTime(std::time_t moment);

}  // namespace glyphwell
