/*
 * Builds both paths from the executable's folder, whatever the working directory is.
 */
#include "ExecutableDirectory.h"

namespace glyphwell {

std::filesystem::path TokenCachePath() {
    return ExecutableDirectory() / "set.dat";
}

std::filesystem::path SettingsFilePath() {
    return ExecutableDirectory() / "Config.ini";
}

}  // namespace glyphwell
