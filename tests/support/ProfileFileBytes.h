#pragma once

#include <string>
#include <string_view>

namespace glyphwell::testing {

// A settings file holding this UTF-8 text in the form the platform's profile reader takes
// whatever the system's code page: UTF-8 here; on Windows UTF-16 little-endian after its
// byte-order mark.
std::string ProfileFileBytes(std::string_view utf8);

}  // namespace glyphwell::testing
