#pragma once

#include <filesystem>

namespace glyphwell {

// The folder of the running executable (/proc/self/exe here, GetModuleFileNameW on Windows).
std::filesystem::path ExecutableDirectory();

// The token cache and the settings file, both beside the executable.
std::filesystem::path TokenCachePath();    // set.dat
std::filesystem::path SettingsFilePath();  // Config.ini

}  // namespace glyphwell
