#pragma once

#include <chrono>
#include <string_view>

namespace glyphwell {

// A recognition that runs longer than this ends with LocalEngineTimeoutMessage.
inline constexpr std::chrono::milliseconds LocalRecognitionDeadline{60'000};

// Sets another limit for one run of the program, in milliseconds. Tests use a short one, so
// that a page too dense to read ends at the limit however many cores the machine has.
inline constexpr std::string_view TimeLimitVariable = "GLYPHWELL_LOCAL_TIME_LIMIT_MS";
inline constexpr std::chrono::milliseconds LongestTimeLimit{3'600'000};

// A whole number of milliseconds from 1 to LongestTimeLimit, digits only. Throws Error
// naming the variable and the text otherwise.
std::chrono::milliseconds ParseRecognitionTimeLimit(std::string_view text);

// The variable's limit; LocalRecognitionDeadline when it is unset or empty. Read at each
// recognition; throws as ParseRecognitionTimeLimit does.
std::chrono::milliseconds RecognitionTimeLimitFromEnvironment();

}  // namespace glyphwell
