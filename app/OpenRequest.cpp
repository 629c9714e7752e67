/*
 * Turns an open request into one line of text and back. EncodeOpenRequest escapes what KeptAsItIs
 * rejects, and ParseOpenRequest uses the same test, so a raw byte the encoder would have escaped
 * makes the whole message invalid. The parser checks the frame first, then decodes, and judges the
 * path's length and form last, on the decoded bytes.
 */
#include "app/OpenRequest.h"

namespace glyphwell {
namespace {

constexpr std::string_view Prefix = "GLYPHWELL 1 OPEN ";
constexpr std::string_view HexDigits = "0123456789ABCDEF";

bool KeptAsItIs(unsigned char byte) {
    return byte > 0x20 && byte < 0x7F && byte != '%';
}

// The table holds upper-case digits only, so "%2f" is refused where "%2F" is read.
std::optional<unsigned> HexValue(char digit) {
    const std::size_t at = HexDigits.find(digit);
    return at == std::string_view::npos ? std::nullopt : std::optional(static_cast<unsigned>(at));
}

// "/x" on Linux, "C:\x" or "\\server\x" on Windows: the receiver has another working folder.
bool IsAbsolute(std::string_view path) {
    return path.starts_with('/') || path.starts_with("\\\\") ||
           (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/'));
}

}  // namespace

std::string EncodeOpenRequest(const OpenRequest& request) {
    std::string message(Prefix);
    for (const char c : request.file) {
        // Unsigned, because a negative char would make the shift below give a negative index. Byte
        // 0xE6 gives digits 14 and 6, written "%E6".
        const auto byte = static_cast<unsigned char>(c);
        if (KeptAsItIs(byte)) {
            message += c;
        } else {
            message += '%';
            message += HexDigits[byte >> 4];
            message += HexDigits[byte & 0xF];
        }
    }
    return message + "\n";
}

std::optional<OpenRequest> ParseOpenRequest(std::string_view message) {
    // The prefix ends in a space, so a message that passes has a separate line end, and both
    // removals below stay within it.
    if (message.size() > MaxOpenRequestBytes || !message.ends_with('\n') ||
        !message.starts_with(Prefix)) {
        return std::nullopt;
    }
    message.remove_suffix(1);
    message.remove_prefix(Prefix.size());
    OpenRequest request;
    for (std::size_t at = 0; at < message.size(); ++at) {
        const auto byte = static_cast<unsigned char>(message[at]);
        if (byte == '%') {
            // Both digits must lie inside the message: "%4" has size 2, and 0 + 2 >= 2 refuses it.
            if (at + 2 >= message.size()) {
                return std::nullopt;
            }
            const std::optional<unsigned> high = HexValue(message[at + 1]);
            const std::optional<unsigned> low = HexValue(message[at + 2]);
            // Refuses "%00", so no decoded path contains a zero byte.
            if (!high || !low || (*high == 0 && *low == 0)) {
                return std::nullopt;
            }
            request.file += static_cast<char>((*high << 4) | *low);
            at += 2;
        } else if (KeptAsItIs(byte)) {
            request.file += static_cast<char>(byte);
        } else {
            return std::nullopt;
        }
    }
    // The limit on the message leaves room for three bytes per path byte, so an unescaped path of
    // 5000 bytes gets this far and is refused here.
    if (request.file.empty() || request.file.size() > MaxOpenPathBytes ||
        !IsAbsolute(request.file)) {
        return std::nullopt;
    }
    return request;
}

}  // namespace glyphwell
