#include "common/ExecutableDirectory.h"

#include <string>

#include "common/Errors.h"

#ifndef GLYPHWELL_INSTALLED_PROGRAM
#error "GLYPHWELL_INSTALLED_PROGRAM: the program's path in the configured install prefix"
#endif

namespace glyphwell {

std::filesystem::path ExecutableFile() {
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        return executable;
    }
    // Without /proc (a bare chroot or container) the program cannot see where it is. The
    // working folder is no answer: whoever chose it would choose the code that is loaded.
    // The one place known without asking is where the build installs the program.
    const std::filesystem::path installed = GLYPHWELL_INSTALLED_PROGRAM;
    if (std::filesystem::is_regular_file(installed, error)) {
        return installed;
    }
    throw Error(
        "Glyphwell cannot tell where it is: /proc/self/exe cannot be read, and no "
        "Glyphwell is installed at \"" +
        installed.string() + "\". Run it where /proc is mounted");
}

std::filesystem::path ExecutableDirectory() {
    return ExecutableFile().parent_path();
}

}  // namespace glyphwell
