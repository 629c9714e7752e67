#include <windows.h>

#include <string>

#include "store/AnsiCodePage.h"

namespace glyphwell {

std::string AnsiToUtf8(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    const int inLength = static_cast<int>(bytes.size());
    const int wideLength = ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), inLength, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideLength > 0 ? wideLength : 0), L'\0');
    if (wideLength > 0) {
        ::MultiByteToWideChar(CP_ACP, 0, bytes.data(), inLength, wide.data(), wideLength);
    }
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), wideLength, result.data(), size, nullptr,
                              nullptr);
    }
    return result;
}

}  // namespace glyphwell
