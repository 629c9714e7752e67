#include <windows.h>

#include <vector>

#include "common/Errors.h"
#include "common/ExecutableDirectory.h"

namespace glyphwell {

std::filesystem::path ExecutableFile() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            // Never the working folder: whoever chose it would choose the code loaded.
            throw Error("Glyphwell 无法确定自己所在的位置（GetModuleFileNameW 失败）");
        }
        if (length < buffer.size()) {
            return std::filesystem::path(std::wstring(buffer.data(), length));
        }
        buffer.resize(buffer.size() * 2);  // cut off: try a larger buffer
    }
}

std::filesystem::path ExecutableDirectory() {
    return ExecutableFile().parent_path();
}

}  // namespace glyphwell
