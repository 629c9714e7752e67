#pragma once

#include <filesystem>

namespace glyphwell {

// The running executable (/proc/self/exe here, GetModuleFileNameW on Windows). When the
// system does not say (no /proc), the program where the build installs it, if it is there;
// else Error saying so. Never anything in the working folder.
std::filesystem::path ExecutableFile();

// The folder of the running executable (ExecutableFile's errors).
std::filesystem::path ExecutableDirectory();

}  // namespace glyphwell
