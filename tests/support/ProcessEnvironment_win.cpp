#include <stdlib.h>

#include "tests/support/ProcessEnvironment.h"

namespace glyphwell::testing {

void SetVariable(const std::string& name, const std::string& value) {
    ::_putenv_s(name.c_str(), value.c_str());
}

bool PermissionsAreIgnored() {
    return true;
}

}  // namespace glyphwell::testing
