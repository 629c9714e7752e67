#include "common/Errors.h"
#include "common/Utf8Text.h"
#include "store/FileAccess.h"
#include "store/IniEditor.h"
#include "store/ProfileStrings.h"

namespace glyphwell {

std::optional<std::string> ReadProfileValue(const std::filesystem::path& file,
                                            std::string_view section, std::string_view key) {
    std::string text;
    try {
        text = ReadFileBytes(file, MaxProfileFileBytes);
    } catch (const Error&) {
        return std::nullopt;  // a missing or unreadable file holds no settings
    }
    std::optional<std::string> value = FindProfileValue(text, section, key);
    if (value) {
        *value = Utf8Lossy(*value);
    }
    return value;
}

std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key) {
    return ReadProfileValue(file, section, key).value_or(std::string());
}

void WriteProfileStrings(const std::filesystem::path& file, std::string_view section,
                         std::initializer_list<ProfileEntry> entries) {
    try {
        std::error_code error;
        const bool missing =
            std::filesystem::status(file, error).type() == std::filesystem::file_type::not_found;
        std::string text = missing ? std::string() : ReadFileBytes(file, MaxProfileFileBytes);
        for (const ProfileEntry& entry : entries) {
            text = SetProfileValue(text, section, entry.key, entry.value);
        }
        ReplaceFileContents(file, text);
    } catch (const Error&) {
        throw Error(UnableToWriteMessage(file));
    }
}

void WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view value) {
    WriteProfileStrings(file, section, {{key, value}});
}

}  // namespace glyphwell
