#include "service/RefusedToken.h"

#include <cstddef>
#include <optional>

namespace glyphwell {
namespace {

constexpr std::string_view ErrorCodeKey = "\"error_code\"";

// The index of the quotation mark that closes the string opened at `open`; npos when the
// string is not closed. A backslash escapes the character after it.
std::size_t StringEnd(std::string_view text, std::size_t open) {
    for (std::size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == '\\') {
            ++i;
        } else if (text[i] == '"') {
            return i;
        }
    }
    return std::string_view::npos;
}

std::size_t SkipSpace(std::string_view text, std::size_t at) {
    while (at < text.size() &&
           (text[at] == ' ' || text[at] == '\t' || text[at] == '\r' || text[at] == '\n')) {
        ++at;
    }
    return at;
}

// The number written at `at` (digits, sign, point and exponent), as it stands.
std::string_view NumberAt(std::string_view text, std::size_t at) {
    const std::size_t end = text.find_first_not_of("0123456789+-.eE", at);
    return text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
}

// The value of the key that ends at `keyEnd` (its closing quotation mark) when it is a
// number; nothing when no value or another kind of value follows.
std::optional<std::string_view> NumberFollows(std::string_view text, std::size_t keyEnd) {
    std::size_t at = SkipSpace(text, keyEnd + 1);
    if (at >= text.size() || text[at] != ':') {
        return std::nullopt;
    }
    const std::string_view code = NumberAt(text, SkipSpace(text, at + 1));
    return code.empty() ? std::nullopt : std::optional(code);
}

// The number of the reply object's own "error_code", as written.
std::optional<std::string_view> ErrorCode(std::string_view reply) {
    int depth = 0;  // of objects and arrays around the scan
    for (std::size_t i = 0; i < reply.size(); ++i) {
        switch (reply[i]) {
            case '"': {
                const std::size_t end = StringEnd(reply, i);
                if (end == std::string_view::npos) {
                    return std::nullopt;
                }
                if (depth == 1 && reply.substr(i, end + 1 - i) == ErrorCodeKey) {
                    if (const auto code = NumberFollows(reply, end)) {
                        return code;
                    }
                }
                i = end;
                break;
            }
            case '{':
            case '[':
                ++depth;
                break;
            case '}':
            case ']':
                --depth;
                break;
            default:
                break;
        }
    }
    return std::nullopt;
}

}  // namespace

bool RefusesToken(std::string_view reply) {
    const std::optional<std::string_view> code = ErrorCode(reply);
    return code == "110" || code == "111";
}

bool ReportsAnError(std::string_view reply) {
    return ErrorCode(reply).has_value();
}

}  // namespace glyphwell
