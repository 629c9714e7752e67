/*
 * Converts between UTF-8 or another Windows code page and UTF-16 through the system's own
 * functions. Each direction calls its function twice, first without a buffer to learn the length,
 * then to fill a string of exactly that size.
 */
#include <windows.h>

#include <limits>
#include <stdexcept>

#include "common/WideText.h"

namespace glyphwell {
static_assert(CP_UTF8 == 65001, "ToWide's default code page");

namespace {

// The system functions take lengths as int; a larger size would turn negative or wrap in the cast,
// so it throws instead.
int CheckedLength(std::size_t size) {
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw std::length_error("text longer than 2 GiB");
    }
    return static_cast<int>(size);
}

}  // namespace

std::wstring ToWide(std::string_view bytes, unsigned codePage) {
    if (bytes.empty()) {
        return {};
    }
    const int inLength = CheckedLength(bytes.size());
    const int length = ::MultiByteToWideChar(codePage, 0, bytes.data(), inLength, nullptr, 0);
    // Zero means that the system refused the conversion, for instance for an unknown code page;
    // the caller then gets empty text, not an exception.
    if (length <= 0) {
        return {};
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), inLength, wide.data(), length);
    return wide;
}

std::string ToUtf8(std::wstring_view wide) {
    if (wide.empty()) {
        return {};
    }
    const int inLength = CheckedLength(wide.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return {};
    }
    std::string utf8(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), inLength, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

}  // namespace glyphwell
