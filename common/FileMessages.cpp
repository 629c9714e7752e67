/*
 * Converts paths to and from UTF-8 and builds the texts for files that cannot be opened, created
 * or read. Both message builders pass their path through PathUtf8, so separators look the same in
 * each.
 */
#include "common/FileMessages.h"

namespace glyphwell {

std::string PathUtf8(const std::filesystem::path& path) {
    // With the system's own separators: on Windows a path from Qt comes with "/".
    const std::u8string text = std::filesystem::path(path).make_preferred().u8string();
    // u8string holds char8_t, so the bytes are copied unchanged into a char string.
    return std::string(text.begin(), text.end());
}

std::filesystem::path Utf8Path(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string CannotOpenFileMessage(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot open file \"" + PathUtf8(path) + "\". " + std::string(reason);
}

std::string CannotCreateFileMessage(const std::filesystem::path& path, std::string_view reason) {
    return "Cannot create file \"" + PathUtf8(path) + "\". " + std::string(reason);
}

std::string LargerThanReason(std::size_t maxBytes) {
    std::string size = std::to_string(maxBytes) + " bytes";
    // The largest unit that divides evenly wins: 65536 gives "64 KiB", while 1536 stays "1536
    // bytes".
    if (maxBytes % (1u << 20) == 0) {
        size = std::to_string(maxBytes >> 20) + " MiB";
    } else if (maxBytes % (1u << 10) == 0) {
        size = std::to_string(maxBytes >> 10) + " KiB";
    }
    return "The file is larger than " + size;
}

}  // namespace glyphwell
