#include "TokenCacheFormat.h"

namespace glyphwell {
namespace {

char AsciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (AsciiLower(text[i]) != AsciiLower(prefix[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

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
        if (StartsWithIgnoringCase(line, name) && line.size() > name.size() &&
            line[name.size()] == '=') {
            return line.substr(name.size() + 1);
        }
    }
    return {};
}

}  // namespace glyphwell
