#include <windows.h>
// winbase.h maps the old win.ini function WriteProfileString to WriteProfileStringW.
#undef WriteProfileString

#include <string>
#include <vector>

#include "common/Errors.h"
#include "store/ProfileStrings.h"

namespace glyphwell {
namespace {

std::wstring Wide(std::string_view utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int inLength = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    if (length > 0) {
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), inLength, wide.data(), length);
    }
    return wide;
}

std::string Utf8(const wchar_t* text, std::size_t count) {
    if (count == 0) {
        return {};
    }
    const int inLength = static_cast<int>(count);
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text, inLength, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) {
        ::WideCharToMultiByte(CP_UTF8, 0, text, inLength, result.data(), length, nullptr, nullptr);
    }
    return result;
}

}  // namespace

std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key) {
    // Only a regular file within the bound is handed to the profile API, which would
    // otherwise read whatever stands in the file's place whole.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (std::filesystem::exists(status) &&
        (!std::filesystem::is_regular_file(status) ||
         std::filesystem::file_size(file, error) > MaxProfileFileBytes || error)) {
        return {};
    }
    const std::wstring wideSection = Wide(section);
    const std::wstring wideKey = Wide(key);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        const DWORD count =
            ::GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), L"", buffer.data(),
                                       static_cast<DWORD>(buffer.size()), file.c_str());
        // A full buffer (size - 1 characters) means the value may have been cut.
        if (count + 1 < buffer.size() || buffer.size() >= (1u << 20)) {
            return Utf8(buffer.data(), count);
        }
        buffer.resize(buffer.size() * 4);
    }
}

void WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view value) {
    if (!::WritePrivateProfileStringW(Wide(section).c_str(), Wide(key).c_str(), Wide(value).c_str(),
                                      file.c_str())) {
        throw Error(UnableToWriteMessage(file));
    }
}

}  // namespace glyphwell
