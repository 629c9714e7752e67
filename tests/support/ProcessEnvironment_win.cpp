#include <stdlib.h>

#include "tests/support/ProcessEnvironment.h"

namespace glyphwell::testing {

void SetVariable(const std::string& name, const std::string& value) {
    ::_putenv_s(name.c_str(), value.c_str());
}

void UnsetVariable(const std::string& name) {
    // An empty value removes the variable on Windows.
    ::_putenv_s(name.c_str(), "");
}

bool PermissionsAreIgnored() {
    return true;
}

}  // namespace glyphwell::testing
