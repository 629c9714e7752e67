#include "store/IntegerText.h"

#include <limits>

#include "common/Errors.h"

namespace glyphwell {

std::string NotAnIntegerMessage(std::string_view text) {
    // A NUL would end the message where the report reads it as a C string: it is shown as
    // the two characters \0 instead, and the rest of the value follows.
    std::string shown;
    for (const char c : text) {
        if (c == '\0') {
            shown += "\\0";
        } else {
            shown += c;
        }
    }
    return "'" + shown + "' is not a valid integer value";
}

std::int64_t StrToInt64(std::string_view text) {
    std::size_t i = text.find_first_not_of(' ');
    bool negative = false;
    if (i != std::string_view::npos && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == std::string_view::npos || i >= text.size()) {
        throw Error(NotAnIntegerMessage(text));
    }
    // Accumulate the magnitude unsigned, so that the most negative value fits too.
    constexpr std::uint64_t maxMagnitude = std::numeric_limits<std::int64_t>::max();
    const std::uint64_t limit = negative ? maxMagnitude + 1 : maxMagnitude;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            throw Error(NotAnIntegerMessage(text));
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        if (magnitude > (limit - digit) / 10) {
            throw Error(NotAnIntegerMessage(text));
        }
        magnitude = magnitude * 10 + digit;
    }
    return negative ? static_cast<std::int64_t>(0 - magnitude)
                    : static_cast<std::int64_t>(magnitude);
}

}  // namespace glyphwell
