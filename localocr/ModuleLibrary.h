#pragma once

#include <filesystem>
#include <string>

namespace glyphwell {

// Opens the shared library (dlopen here, LoadLibraryExW on Windows) and finds the named
// function in it; the library then stays loaded for the life of the process. Nothing, with
// the reason in `reason`, when either step fails.
void* OpenLibraryFunction(const std::filesystem::path& library, const char* function,
                          std::string& reason);

}  // namespace glyphwell
