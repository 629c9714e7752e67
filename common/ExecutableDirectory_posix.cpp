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
    throw Error("Glyphwell 无法确定自己所在的位置：无法读取 /proc/self/exe，而且“" +
                installed.string() + "”处没有安装 Glyphwell。请在挂载了 /proc 的环境中运行");
}

std::filesystem::path ExecutableDirectory() {
    return ExecutableFile().parent_path();
}

}  // namespace glyphwell
