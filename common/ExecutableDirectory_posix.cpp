#include "common/ExecutableDirectory.h"

namespace glyphwell {

std::filesystem::path ExecutableFile() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable;
}

std::filesystem::path ExecutableDirectory() {
    const std::filesystem::path executable = ExecutableFile();
    std::error_code error;
    // Without /proc (a bare chroot) the working folder is the best guess left.
    return executable.empty() ? std::filesystem::current_path(error) : executable.parent_path();
}

}  // namespace glyphwell
