#pragma once

#include <string>

namespace glyphwell::testing {

// Sets a variable of this process's environment (the code under test reads it at each call).
void SetVariable(const std::string& name, const std::string& value);

// Removes a variable from this process's environment.
void UnsetVariable(const std::string& name);

// True when file and folder permissions cannot stop this process: root on Linux; everyone
// on Windows, where std::filesystem::permissions only sets the read-only attribute, which
// stops neither reading a file nor writing into a folder.
bool PermissionsAreIgnored();

}  // namespace glyphwell::testing
