/*
 * Asks Windows for the running program's path, retrying with a doubled buffer until it fits.
 */
#include <windows.h>

#include <vector>

#include "common/ExecutableDirectory.h"

namespace glyphwell {

std::filesystem::path ExecutableDirectory() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        // A cut-off path reports the full buffer size, so only a smaller length is accepted.
        if (length < buffer.size()) {
            return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
        }
        buffer.resize(buffer.size() * 2);  // cut off: try a larger buffer
    }
}

}  // namespace glyphwell
