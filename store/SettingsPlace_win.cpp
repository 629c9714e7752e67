#include <windows.h>

#include <vector>

#include "common/ExecutableDirectory.h"
#include "common/WideText.h"
#include "store/SettingsPlace.h"

namespace glyphwell {
namespace {

// The variable in UTF-8, read as UTF-16: the ANSI environment may not hold a user's name.
std::optional<std::string> Variable(const wchar_t* name) {
    std::vector<wchar_t> buffer(256);
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        const DWORD length =
            ::GetEnvironmentVariableW(name, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            return std::string();
        }
        if (length < buffer.size()) {
            return ToUtf8(std::wstring_view(buffer.data(), length));
        }
        buffer.resize(length);  // too small: length is the size it needs
    }
}

bool Exists(const std::filesystem::path& file) {
    std::error_code error;
    return std::filesystem::symlink_status(file, error).type() !=
           std::filesystem::file_type::not_found;
}

}  // namespace

SettingsPlaceFacts SettingsPlaceFactsOfThisRun() {
    SettingsPlaceFacts facts;
    facts.executableFolder = ExecutableDirectory();
    facts.settingsFileBesideExecutable = Exists(facts.executableFolder / L"Config.ini");
    // The installer leaves this marker beside the program it installs; an unpacked zip has none.
    facts.installed = Exists(facts.executableFolder / L"Glyphwell.installed");
    facts.rules = UserFolderRules::WindowsAppData;
    facts.appData = Variable(L"APPDATA");
    return facts;
}

}  // namespace glyphwell
