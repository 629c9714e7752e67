#include <dlfcn.h>

#include "common/FileMessages.h"
#include "localocr/ModuleLibrary.h"

namespace glyphwell {

void* OpenLibraryFunction(const std::filesystem::path& library, const char* function,
                          std::string& reason) {
    // Never closed: what the library holds lives as long as the process.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* text = dlerror();
        reason = text != nullptr ? text : PathUtf8(library);
        return nullptr;
    }
    void* entry = dlsym(handle, function);
    if (entry == nullptr) {
        reason = PathUtf8(library) + ": " + function;
    }
    return entry;
}

}  // namespace glyphwell
