#include <algorithm>

#include "tests/support/LinuxPath.h"

namespace glyphwell::testing {

std::string PathOfLinuxFile(std::string_view linuxPath) {
    // Wine maps the Linux root to drive Z: in every new prefix.
    std::string path = "Z:" + std::string(linuxPath);
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

}  // namespace glyphwell::testing
