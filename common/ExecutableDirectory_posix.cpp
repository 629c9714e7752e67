#include "common/ExecutableDirectory.h"

namespace glyphwell {

std::filesystem::path ExecutableDirectory() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Without /proc (a bare chroot) the working folder is the best guess left.
    return error ? std::filesystem::current_path(error) : executable.parent_path();
}

}  // namespace glyphwell
