/*
 * Settles how long a recognition may run: the environment variable's value when it is set and not
 * empty, otherwise the built-in limit. A malformed value throws instead of falling back to the
 * default.
 */
#include "localocr/RecognitionTimeLimit.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/Errors.h"

namespace glyphwell {

std::chrono::milliseconds ParseRecognitionTimeLimit(std::string_view text) {
    std::int64_t value = 0;
    // from_chars alone would take a sign: digits only, so "-1" and "+5" are refused too.
    const bool digits = !text.empty() && std::all_of(text.begin(), text.end(),
                                                     [](char c) { return c >= '0' && c <= '9'; });
    // A number too large for 64 bits comes back as an error with `value` still 0. "3600000"
    // passes, while "3600001" parses but fails the range check below.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (!digits || error != std::errc() || end != text.data() + text.size() || value < 1 ||
        value > LongestTimeLimit.count()) {
        throw Error(std::string(TimeLimitVariable) + " is not a number of milliseconds from 1 to " +
                    std::to_string(LongestTimeLimit.count()) + ": \"" + std::string(text) + "\"");
    }
    return std::chrono::milliseconds(value);
}

std::chrono::milliseconds RecognitionTimeLimitFromEnvironment() {
    // data() serves as a C string here only because the view covers a whole string literal.
    const char* text = std::getenv(TimeLimitVariable.data());
    if (text == nullptr || *text == '\0') {
        return LocalRecognitionDeadline;
    }
    return ParseRecognitionTimeLimit(text);
}

}  // namespace glyphwell
