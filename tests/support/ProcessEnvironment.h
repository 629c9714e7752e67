#pragma once

#include <string>

namespace glyphwell::testing {

// Sets a variable of this process's environment (the code under test reads it at each call).
void SetVariable(const std::string& name, const std::string& value);

// True when a folder's permissions cannot stop this process from writing into it: root
// on Linux; everyone on Windows, where a folder's read-only attribute stops no writes.
bool FolderPermissionsAreIgnored();

}  // namespace glyphwell::testing
