#pragma once

#include <cstddef>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

// A settings file in the format of the Windows profile API (GetPrivateProfileStringW and
// WritePrivateProfileStringW there; the INI editor, in UTF-8, elsewhere). Texts in UTF-8.
namespace glyphwell {

// The largest settings file that is read or edited; a larger one, or one that is not a
// regular file, is not read at all and holds no settings.
inline constexpr std::size_t MaxProfileFileBytes = std::size_t{1} << 20;

// "Unable to write to <file>".
std::string UnableToWriteMessage(const std::filesystem::path& file);

// The key's value, trimmed and unquoted; the empty text when the file, the section or the
// key is missing or the file cannot be read. Never throws for a file's sake.
std::string ReadProfileString(const std::filesystem::path& file, std::string_view section,
                              std::string_view key);

// The same value, or nothing when the file, the section or the key is missing or the file
// cannot be read: tells a key that is set to nothing from a key that is not there.
std::optional<std::string> ReadProfileValue(const std::filesystem::path& file,
                                            std::string_view section, std::string_view key);

// Sets one key and writes the file at once, creating it when it is missing and leaving the
// rest of it as it was. Error(UnableToWriteMessage(file)) when it cannot be written; the
// file is then unchanged.
void WriteProfileString(const std::filesystem::path& file, std::string_view section,
                        std::string_view key, std::string_view value);

// A key and the value to give it.
struct ProfileEntry {
    std::string_view key;
    std::string_view value;
};

// Sets several keys of one section in one write (here: one replacement of the file, so all
// or none; on Windows one profile write per key). WriteProfileString's errors.
void WriteProfileStrings(const std::filesystem::path& file, std::string_view section,
                         std::initializer_list<ProfileEntry> entries);

}  // namespace glyphwell
