#pragma once

namespace glyphwell::testing {

// True when the tests run under Wine (never off Windows), which cannot judge some behaviour
// (translucency, what a screen copy leaves out, DPAPI's refusal of altered data).
bool RunningUnderWine();

}  // namespace glyphwell::testing
