#include <windows.h>
// winbase.h maps the old win.ini function WriteProfileString to WriteProfileStringW.
#undef WriteProfileString

#include <string>
#include <vector>

#include "common/Errors.h"
#include "common/WideText.h"
#include "store/ProfileStrings.h"

namespace glyphwell {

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
    const std::wstring wideSection = ToWide(section);
    const std::wstring wideKey = ToWide(key);
    std::vector<wchar_t> buffer(256);
    for (;;) {
        const DWORD count =
            ::GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), L"", buffer.data(),
                                       static_cast<DWORD>(buffer.size()), file.c_str());
        // A full buffer (size - 1 characters) means the value may have been cut.
        if (count + 1 < buffer.size() || buffer.size() >= (1u << 20)) {
            return ToUtf8(std::wstring_view(buffer.data(), count));
        }
        buffer.resize(buffer.size() * 4);
    }
}

void WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view value) {
    if (!::WritePrivateProfileStringW(ToWide(section).c_str(), ToWide(key).c_str(),
                                      ToWide(value).c_str(), file.c_str())) {
        throw Error(UnableToWriteMessage(file));
    }
}

}  // namespace glyphwell
