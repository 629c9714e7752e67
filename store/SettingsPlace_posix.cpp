#include <cstdlib>

#include "common/ExecutableDirectory.h"
#include "store/SettingsPlace.h"

#ifndef GLYPHWELL_INSTALLED_PROGRAM
#error "GLYPHWELL_INSTALLED_PROGRAM: the program's path in the configured install prefix"
#endif

namespace glyphwell {
namespace {

std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

SettingsPlaceFacts SettingsPlaceFactsOfThisRun() {
    SettingsPlaceFacts facts;
    facts.executableFolder = ExecutableDirectory();
    std::error_code error;
    facts.settingsFileBesideExecutable =
        std::filesystem::symlink_status(facts.executableFolder / "Config.ini", error).type() !=
        std::filesystem::file_type::not_found;
    facts.installed = IsInstalledExecutable(ExecutableFile(), GLYPHWELL_INSTALLED_PROGRAM);
    facts.rules = UserFolderRules::Xdg;
    facts.xdgConfigHome = Variable("XDG_CONFIG_HOME");
    facts.xdgCacheHome = Variable("XDG_CACHE_HOME");
    facts.home = Variable("HOME");
    return facts;
}

}  // namespace glyphwell
