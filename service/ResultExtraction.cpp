#include "service/ResultExtraction.h"

#include "common/Utf8Text.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace glyphwell {
namespace {

constexpr std::string_view SearchText = "words\":";

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The code unit of a complete "\uXXXX" at `at`, or nullopt.
std::optional<char16_t> UnicodeEscapeAt(std::string_view text, std::size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') {
        return std::nullopt;
    }
    std::uint32_t unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0) {
            return std::nullopt;
        }
        unit = unit * 16 + static_cast<std::uint32_t>(digit);
    }
    return static_cast<char16_t>(unit);
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The character a one-letter escape stands for, or 0 when the letter is not one.
char SimpleEscape(char kind) {
    constexpr std::string_view Letters = "\"\\/bfnrt";
    constexpr std::string_view Meanings = "\"\\/\b\f\n\r\t";
    const std::size_t at = Letters.find(kind);
    return at == std::string_view::npos ? 0 : Meanings[at];
}

struct StringValue {
    std::string text;  // decoded
    std::size_t end;   // just past the closing quotation mark
};

// Reads the JSON string body that starts at `start` (just after its opening quotation
// mark) up to the first quotation mark that no backslash escapes. Escapes are decoded;
// a lone surrogate becomes U+FFFD, and an unknown or incomplete escape stays as it
// stands. Nullopt when the text ends before the value is closed.
std::optional<StringValue> ReadStringValue(std::string_view text, std::size_t start) {
    std::string value;
    std::size_t at = start;
    while (at < text.size()) {
        const char c = text[at];
        if (c == '"') {
            return StringValue{std::move(value), at + 1};
        }
        if (c != '\\' || at + 1 >= text.size()) {
            value += c;
            ++at;
            continue;
        }
        const char kind = text[at + 1];
        const char simple = SimpleEscape(kind);
        if (simple != 0) {
            value += simple;
            at += 2;
            continue;
        }
        const std::optional<char16_t> unit = UnicodeEscapeAt(text, at);
        if (!unit) {
            // Kept as it stands; the next character is taken as plain text, so an
            // unknown escape can never hide the closing quotation mark.
            value += '\\';
            value += kind;
            at += 2;
            continue;
        }
        at += 6;
        if (IsHighSurrogate(*unit)) {
            const std::optional<char16_t> low = UnicodeEscapeAt(text, at);
            if (low && IsLowSurrogate(*low)) {
                AppendUtf8(value, 0x10000 + ((char32_t(*unit) - 0xD800) << 10) +
                                      (char32_t(*low) - 0xDC00));
                at += 6;
            } else {
                AppendUtf8(value, 0xFFFD);
            }
        } else if (IsLowSurrogate(*unit)) {
            AppendUtf8(value, 0xFFFD);
        } else {
            AppendUtf8(value, *unit);
        }
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> ExtractResultLines(std::string_view replyUtf8) {
    std::size_t found = replyUtf8.find(SearchText);
    if (found == std::string_view::npos) {
        return {std::string(replyUtf8)};
    }
    std::vector<std::string> lines;
    while (found != std::string_view::npos) {
        std::size_t at = found + SearchText.size();
        // Skips white space before the value; with no quotation mark left, nothing is
        // skipped and the value is empty.
        const std::size_t opening = replyUtf8.find('"', at);
        if (opening == std::string_view::npos) {
            lines.emplace_back();
            break;  // the search text holds a quotation mark, so nothing more can match
        }
        at = opening + 1;
        std::optional<StringValue> value = ReadStringValue(replyUtf8, at);
        if (value) {
            lines.push_back(std::move(value->text));
            // Go on after the whole value, so that nothing inside it, escaped or not, is
            // ever taken for a key.
            at = value->end;
        } else {
            lines.emplace_back();
        }
        found = replyUtf8.find(SearchText, at);
    }
    return lines;
}

}  // namespace glyphwell
