/*
 * Prepares recognised text for standard output. For a file or pipe it only drops NUL bytes; for a
 * terminal it walks the text one UTF-8 sequence at a time and either copies the sequence or writes
 * its code as an escape.
 */
#include "app/OutputText.h"

#include "common/HexDigits.h"
#include "common/Utf8Text.h"

namespace glyphwell {
namespace {

void AppendHex(std::string& out, char32_t value, int digits) {
    // Highest digit first: 0x202E in 4 digits shifts by 12, 8, 4 and 0 and gives 202e.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += LowerHexDigit(static_cast<unsigned>(value >> shift) & 0xF);
    }
}

bool IsShownEscaped(char32_t code) {
    return (code >= 0x80 && code <= 0x9F) || (code >= 0x202A && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}

std::string WithoutNul(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        if (c != '\0') {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string TextForOutput(std::string_view text, OutputTarget target) {
    if (target == OutputTarget::FileOrPipe) {
        return WithoutNul(text);
    }
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = Utf8SequenceLength(text.substr(at));
        if (length == 0 || (byte < 0x20 && byte != '\t') || byte == 0x7F) {
            out += "\\x";
            AppendHex(out, byte, 2);
            // Only one byte is passed over, so a valid sequence right after a stray byte is still
            // found.
            ++at;
            continue;
        }
        std::size_t decoded = 0;
        const char32_t code = DecodeUtf8Sequence(text.substr(at), decoded);
        if (IsShownEscaped(code)) {
            out += "\\u";
            AppendHex(out, code, 4);
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

}  // namespace glyphwell
