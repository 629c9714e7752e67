#pragma once

#include <filesystem>

namespace glyphwell {

// The folder of the running executable (/proc/self/exe here, GetModuleFileNameW on Windows).
std::filesystem::path ExecutableDirectory();

}  // namespace glyphwell
