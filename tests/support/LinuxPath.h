#pragma once

#include <string>
#include <string_view>

namespace glyphwell::testing {

// The path by which this process opens a file that a Linux program (the test service)
// named: the same path on Linux; under Wine, the Linux root's drive Z: with backslashes.
std::string PathOfLinuxFile(std::string_view linuxPath);

}  // namespace glyphwell::testing
