#include <windows.h>
// winbase.h maps the old win.ini function WriteProfileString to WriteProfileStringW.
#undef WriteProfileString

#include <string>
#include <vector>

#include "common/Errors.h"
#include "common/WideText.h"
#include "store/FileAccess.h"
#include "store/ProfileStrings.h"
#include "store/TextDecoding.h"

namespace glyphwell {
namespace {

// Whether the ANSI code page has every character of the text, with no look-alike
// stand-ins ("best fit"). A UTF-8 ANSI code page has them all.
bool FitsAnsiCodePage(const std::wstring& text) {
    if (text.empty() || ::GetACP() == CP_UTF8) {
        return true;
    }
    BOOL usedDefault = FALSE;
    const int length =
        ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(),
                              static_cast<int>(text.size()), nullptr, 0, nullptr, &usedDefault);
    return length > 0 && !usedDefault;
}

bool StartsWithUtf16Mark(std::string_view bytes) {
    return bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF");
}

// The profile API writes a file in the encoding it finds it in: UTF-16 when it starts with
// a byte-order mark, else the ANSI code page, where "参数" becomes "??" outside Chinese
// code pages and the settings are never found again. When something to be written does
// not fit that code page, the file is first rewritten as UTF-16 little-endian with its
// mark, holding the same text the profile API reads from it now, and the API keeps it so.
void MakeRoomForText(const std::filesystem::path& file, const std::wstring& section,
                     const std::wstring& key, const std::wstring& value) {
    if (FitsAnsiCodePage(section) && FitsAnsiCodePage(key) && FitsAnsiCodePage(value)) {
        return;
    }
    std::error_code error;
    const bool missing =
        std::filesystem::status(file, error).type() == std::filesystem::file_type::not_found;
    const std::string bytes = missing ? std::string() : ReadFileBytes(file, MaxProfileFileBytes);
    if (StartsWithUtf16Mark(bytes)) {
        return;
    }
    const std::wstring text = ToWide(DecodeTextFile(bytes));
    std::string utf16 = "\xFF\xFE";
    utf16.reserve(2 + text.size() * 2);
    for (const wchar_t unit : text) {
        utf16 += static_cast<char>(unit & 0xFF);
        utf16 += static_cast<char>((unit >> 8) & 0xFF);
    }
    ReplaceFileContents(file, utf16);
}

}  // namespace

std::optional<std::string> ReadProfileValue(const std::filesystem::path& file,
                                            std::string_view section, std::string_view key) {
    // Only a regular file within the bound is handed to the profile API, which would
    // otherwise read whatever stands in the file's place whole.
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (std::filesystem::exists(status) &&
        (!std::filesystem::is_regular_file(status) ||
         std::filesystem::file_size(file, error) > MaxProfileFileBytes || error)) {
        return std::nullopt;
    }
    const std::wstring wideSection = ToWide(section);
    const std::wstring wideKey = ToWide(key);
    // The profile API gives its default for a missing key; a value never holds a line break,
    // so this default tells the two apart.
    static constexpr wchar_t Missing[] = L"\x01\n\x01";
    std::vector<wchar_t> buffer(256);
    for (;;) {
        const DWORD count =
            ::GetPrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), Missing, buffer.data(),
                                       static_cast<DWORD>(buffer.size()), file.c_str());
        // A full buffer (size - 1 characters) means the value may have been cut.
        if (count + 1 < buffer.size() || buffer.size() >= (1u << 20)) {
            const std::wstring_view value(buffer.data(), count);
            if (value == std::wstring_view(Missing)) {
                return std::nullopt;
            }
            return ToUtf8(value);
        }
        buffer.resize(buffer.size() * 4);
    }
}

std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key) {
    return ReadProfileValue(file, section, key).value_or(std::string());
}

void WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view value) {
    const std::wstring wideSection = ToWide(section);
    const std::wstring wideKey = ToWide(key);
    const std::wstring wideValue = ToWide(value);
    try {
        MakeRoomForText(file, wideSection, wideKey, wideValue);
    } catch (const Error&) {
        throw Error(UnableToWriteMessage(file));
    }
    if (!::WritePrivateProfileStringW(wideSection.c_str(), wideKey.c_str(), wideValue.c_str(),
                                      file.c_str())) {
        throw Error(UnableToWriteMessage(file));
    }
}

void WriteProfileStrings(const std::filesystem::path& file, std::string_view section,
                         std::initializer_list<ProfileEntry> entries) {
    // The profile API writes one key at a time: a failure part way puts back the keys
    // already written, so that the file holds all the new values or none of them.
    std::vector<std::optional<std::string>> before;
    for (const ProfileEntry& entry : entries) {
        before.push_back(ReadProfileValue(file, section, entry.key));
    }
    std::size_t written = 0;
    try {
        for (const ProfileEntry& entry : entries) {
            WriteProfileString(file, section, entry.key, entry.value);
            ++written;
        }
    } catch (const Error&) {
        const std::wstring wideSection = ToWide(section);
        for (std::size_t i = 0; i < written; ++i) {
            const std::wstring wideKey = ToWide(entries.begin()[i].key);
            const std::wstring oldValue = before[i] ? ToWide(*before[i]) : std::wstring();
            ::WritePrivateProfileStringW(wideSection.c_str(), wideKey.c_str(),
                                         before[i] ? oldValue.c_str() : nullptr, file.c_str());
        }
        throw;
    }
}

}  // namespace glyphwell
