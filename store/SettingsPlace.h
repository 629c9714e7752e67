#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Where Config.ini and set.dat live. Beside the executable for a build folder, an unpacked
// zip, and whenever a Config.ini already sits there; for an installed program, which cannot
// write its own folder, in the user's folders: $XDG_CONFIG_HOME/Glyphwell/Config.ini and
// $XDG_CACHE_HOME/Glyphwell/set.dat (~/.config and ~/.cache by default), on Windows both in
// %APPDATA%\Glyphwell\. Never a system folder: without a usable home there is no place.
namespace glyphwell {

// Which rules name the user's folders.
enum class UserFolderRules {
    Xdg,             // XDG_CONFIG_HOME, XDG_CACHE_HOME, else below HOME
    WindowsAppData,  // APPDATA
};

// What the choice depends on, as plain values. Environment values in UTF-8, nothing when
// the variable is not set.
struct SettingsPlaceFacts {
    std::filesystem::path executableFolder;
    bool settingsFileBesideExecutable = false;  // a Config.ini (of any kind) stands there
    bool installed = false;                     // the copy a package or an installer put in place
    UserFolderRules rules = UserFolderRules::Xdg;
    std::optional<std::string> xdgConfigHome;
    std::optional<std::string> xdgCacheHome;
    std::optional<std::string> home;
    std::optional<std::string> appData;
};

struct SettingsPlace {
    std::filesystem::path settingsFile;    // Config.ini
    std::filesystem::path tokenCacheFile;  // set.dat
    bool besideExecutable = true;
};

// The place the facts give. The XDG rules ignore a relative or empty XDG value; the root
// folder counts as no folder, for XDG values and for HOME alike. Error naming the variable
// to set when an installed program has no user folder for a file (no HOME, a relative one,
// no absolute APPDATA).
SettingsPlace ChooseSettingsPlace(const SettingsPlaceFacts& facts);

// Whether `executable` is the file `installedExecutable` names (through any links of either
// path), as the program of a package is the one in the bin folder of its prefix. False when
// either is missing.
bool IsInstalledExecutable(const std::filesystem::path& executable,
                           const std::filesystem::path& installedExecutable);

// The facts of this run: the executable's folder, its settings file, whether it is the
// installed copy (Linux: the program in the bin folder of the prefix the build was
// configured with; Windows: a Glyphwell.installed marker beside glyphwell.exe, written by
// the installer) and the environment. SettingsPlace_posix.cpp / _win.cpp.
SettingsPlaceFacts SettingsPlaceFactsOfThisRun();

// The place of this run, chosen once, at the first call that succeeds: a Config.ini put
// beside the program later does not move the files of a running program. Throws the
// choice's Error.
const SettingsPlace& SettingsPlaceOfThisRun();

}  // namespace glyphwell
