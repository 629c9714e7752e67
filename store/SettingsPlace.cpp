#include "store/SettingsPlace.h"

#include <string_view>

#include "common/Errors.h"
#include "common/FileMessages.h"
#include "common/ProductSettings.h"

namespace glyphwell {
namespace {

constexpr std::string_view SettingsFileName = "Config.ini";
constexpr std::string_view TokenCacheFileName = "set.dat";

// An absolute folder other than the root folder: "/" (or "/.", "//") is nobody's folder.
std::optional<std::filesystem::path> XdgFolder(const std::optional<std::string>& value) {
    if (!value || value->empty() || value->front() != '/') {
        return std::nullopt;  // unset, empty or relative: the XDG rules ignore it
    }
    if (Utf8Path(*value).lexically_normal().relative_path().empty()) {
        return std::nullopt;
    }
    std::string folder = *value;
    while (folder.back() == '/') {
        folder.pop_back();  // "/home/ann/" and "/home/ann" name one folder
    }
    return Utf8Path(folder);
}

// $<variable>/Glyphwell/<file>, else $HOME/<fallback>/Glyphwell/<file>.
std::filesystem::path XdgFile(const SettingsPlaceFacts& facts,
                              const std::optional<std::string>& variable,
                              std::string_view variableName, std::string_view fallback,
                              std::string_view fileName) {
    const std::string product(settings::ProductName);
    if (const auto folder = XdgFolder(variable)) {
        return *folder / product / std::string(fileName);
    }
    if (const auto home = XdgFolder(facts.home)) {
        return *home / std::string(fallback) / product / std::string(fileName);
    }
    throw Error("没有存放“" + std::string(fileName) +
                "”的文件夹：请把 HOME 设为你的主文件夹，或把 " + std::string(variableName) +
                " 设为一个绝对路径的文件夹");
}

bool IsWindowsSeparator(char c) {
    return c == '\\' || c == '/';
}

// %APPDATA%\Glyphwell\<file>. Put together as text, so that the path is the same whatever
// platform runs the choice.
std::filesystem::path AppDataFile(const std::optional<std::string>& appData,
                                  std::string_view fileName) {
    std::string folder = appData.value_or(std::string());
    while (!folder.empty() && IsWindowsSeparator(folder.back())) {
        folder.pop_back();
    }
    const bool onDrive = folder.size() > 2 && folder[1] == ':' && IsWindowsSeparator(folder[2]);
    const bool onShare =
        folder.size() > 2 && IsWindowsSeparator(folder[0]) && IsWindowsSeparator(folder[1]);
    if (!onDrive && !onShare) {  // unset, relative, or the root of a drive
        throw Error("没有存放“" + std::string(fileName) +
                    "”的文件夹：APPDATA 不是一个绝对路径的文件夹");
    }
    return Utf8Path(folder + "\\" + std::string(settings::ProductName) + "\\" +
                    std::string(fileName));
}

}  // namespace

SettingsPlace ChooseSettingsPlace(const SettingsPlaceFacts& facts) {
    if (!facts.installed || facts.settingsFileBesideExecutable) {
        return {facts.executableFolder / std::string(SettingsFileName),
                facts.executableFolder / std::string(TokenCacheFileName), true};
    }
    if (facts.rules == UserFolderRules::WindowsAppData) {
        return {AppDataFile(facts.appData, SettingsFileName),
                AppDataFile(facts.appData, TokenCacheFileName), false};
    }
    return {XdgFile(facts, facts.xdgConfigHome, "XDG_CONFIG_HOME", ".config", SettingsFileName),
            XdgFile(facts, facts.xdgCacheHome, "XDG_CACHE_HOME", ".cache", TokenCacheFileName),
            false};
}

bool IsInstalledExecutable(const std::filesystem::path& executable,
                           const std::filesystem::path& installedExecutable) {
    std::error_code error;
    return std::filesystem::equivalent(executable, installedExecutable, error) && !error;
}

const SettingsPlace& SettingsPlaceOfThisRun() {
    static const SettingsPlace place = ChooseSettingsPlace(SettingsPlaceFactsOfThisRun());
    return place;
}

}  // namespace glyphwell
