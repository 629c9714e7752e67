#pragma once

#include <filesystem>

namespace glyphwell {

// The running executable (/proc/self/exe here, GetModuleFileNameW on Windows); the empty
// path when the system does not say.
std::filesystem::path ExecutableFile();

// The folder of the running executable.
std::filesystem::path ExecutableDirectory();

}  // namespace glyphwell
