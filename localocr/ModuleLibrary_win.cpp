#include <windows.h>

#include <string>

#include "common/FileMessages.h"
#include "localocr/ModuleLibrary.h"

namespace glyphwell {

void* OpenLibraryFunction(const std::filesystem::path& library, const char* function,
                          std::string& reason) {
    // Never freed: what the library holds lives as long as the process. The DLLs it
    // imports are looked for beside it first.
    const HMODULE handle =
        ::LoadLibraryExW(library.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (handle == nullptr) {
        reason = PathUtf8(library) + ": error " + std::to_string(::GetLastError());
        return nullptr;
    }
    const FARPROC entry = ::GetProcAddress(handle, function);
    if (entry == nullptr) {
        reason = PathUtf8(library) + ": " + function;
    }
    return reinterpret_cast<void*>(entry);
}

}  // namespace glyphwell
