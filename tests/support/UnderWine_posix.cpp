/*
 * Off Windows the answer is a constant; nothing is looked up.
 */
#include "tests/support/UnderWine.h"

namespace glyphwell::testing {

bool RunningUnderWine() {
    return false;
}

}  // namespace glyphwell::testing
