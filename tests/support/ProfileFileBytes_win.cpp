/*
 * Converts UTF-8 to UTF-16 in two calls, one to count the units and one to fill them, then writes
 * them out as bytes.
 */
#include <windows.h>

#include <string>

#include "tests/support/ProfileFileBytes.h"

namespace glyphwell::testing {

std::string ProfileFileBytes(std::string_view utf8) {
    const int inLength = static_cast<int>(utf8.size());
    std::wstring wide(static_cast<std::size_t>(
                          ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, nullptr, 0)),
                      L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, wide.data(),
                          static_cast<int>(wide.size()));
    std::string bytes = "\xFF\xFE";
    // Low byte first: the unit 0x20AC becomes AC 20. A surrogate pair is simply two units in turn.
    for (const wchar_t unit : wide) {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>((unit >> 8) & 0xFF);
    }
    return bytes;
}

}  // namespace glyphwell::testing
