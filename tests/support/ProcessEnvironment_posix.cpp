/*
 * Changes this process's own environment and tells from its user id whether permissions bind it.
 */
#include <stdlib.h>
#include <unistd.h>

#include "tests/support/ProcessEnvironment.h"

namespace glyphwell::testing {

void SetVariable(const std::string& name, const std::string& value) {
    ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetVariable(const std::string& name) {
    ::unsetenv(name.c_str());
}

bool PermissionsAreIgnored() {
    // Access checks go by the effective id, not the real one.
    return ::geteuid() == 0;
}

}  // namespace glyphwell::testing
