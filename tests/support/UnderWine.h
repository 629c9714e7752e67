#pragma once

namespace glyphwell::testing {

// Windows only: true when the tests run under Wine, which cannot judge some behaviour
// (translucency, what a screen copy leaves out, DPAPI's refusal of altered data).
bool RunningUnderWine();

}  // namespace glyphwell::testing
