/*
 * Writes and looks up the "name=value" lines of the token cache, leaving protection and number
 * parsing to the caller.
 */
#include "store/TokenCacheFormat.h"

#include "common/AsciiText.h"

namespace glyphwell {

std::string TokenCacheText(std::string_view storedToken, std::int64_t expiry) {
    std::string text;
    if (!storedToken.empty()) {
        text += "token=";
        text += storedToken;
        text += "\r\n";
    }
    text += "time=" + std::to_string(expiry) + "\r\n";
    return text;
}

std::string ValueOfName(const std::vector<std::string>& lines, std::string_view name) {
    for (const std::string& line : lines) {
        // The size check comes first so that the index stays inside the line. For "time" and
        // "time=5", position 4 holds "=" and the value is "5".
        if (line.size() > name.size() && line[name.size()] == '=' &&
            EqualsIgnoringAsciiCase(std::string_view(line).substr(0, name.size()), name)) {
            return line.substr(name.size() + 1);
        }
    }
    return {};
}

}  // namespace glyphwell
