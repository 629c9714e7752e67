#include "Base64.h"

namespace glyphwell {

std::string EncodeBase64Ansi(const std::uint8_t* data, std::size_t length) {
    static constexpr char alphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve(4 * ((length + 2) / 3) + 2 * (length / 57));
    std::size_t groups = 0;
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const std::uint32_t v = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        text.push_back(alphabet[(v >> 18) & 63]);
        text.push_back(alphabet[(v >> 12) & 63]);
        text.push_back(alphabet[(v >> 6) & 63]);
        text.push_back(alphabet[v & 63]);
        if (++groups == 19) {
            text += "\r\n";
            groups = 0;
        }
    }
    if (const std::size_t rest = length - i; rest > 0) {
        const std::uint32_t v = (data[i] << 16) | (rest == 2 ? data[i + 1] << 8 : 0);
        text.push_back(alphabet[(v >> 18) & 63]);
        text.push_back(alphabet[(v >> 12) & 63]);
        text.push_back(rest == 2 ? alphabet[(v >> 6) & 63] : '=');
        text.push_back('=');
    }
    return text;
}

}  // namespace glyphwell
