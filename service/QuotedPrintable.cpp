#include "service/QuotedPrintable.h"

#include <cstddef>

#include "common/HexDigits.h"

namespace glyphwell {
namespace {

constexpr std::size_t SoftBreakColumn = 70;

unsigned char ToLatin1Byte(char16_t unit) {
    return unit <= 0xFF ? static_cast<unsigned char>(unit) : static_cast<unsigned char>('?');
}

void AppendEscaped(std::string& out, unsigned char byte) {
    out += '=';
    out += UpperHexDigit(byte >> 4);
    out += UpperHexDigit(byte);
}

}  // namespace

std::string EncodeQuotedPrintableValue(std::u16string_view value) {
    std::string out;
    if (value.empty()) {
        return out;
    }
    out.reserve(value.size() * 3 / 2 + 8);
    std::size_t lineLength = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const unsigned char byte = ToLatin1Byte(value[i]);
        const bool last = i + 1 == value.size();
        const std::size_t before = out.size();
        if (byte == '.' && lineLength == 0) {
            // A lone "." line means "end of message" to some mail relays.
            AppendEscaped(out, byte);
        } else if (byte >= 33 && byte <= 126 && byte != '=') {
            out += static_cast<char>(byte);
        } else if ((byte == ' ' || byte == '\t') && !last) {
            out += static_cast<char>(byte);
        } else {
            // Trailing white space would be stripped in transport, so it is escaped too.
            AppendEscaped(out, byte);
        }
        lineLength += out.size() - before;
        // Checked after each whole unit, so an "=XX" triple is never split: a line is
        // broken after the unit that brings it to 70 characters or more (at most 72
        // characters plus the "="), which for plain characters is right after the 70th.
        // The last unit is no exception: a value of exactly 70 characters ends "=\r\n\r\n",
        // whose soft break decodes to nothing.
        if (lineLength >= SoftBreakColumn) {
            out += "=\r\n";
            lineLength = 0;
        }
    }
    out += "\r\n";
    return out;
}

}  // namespace glyphwell
