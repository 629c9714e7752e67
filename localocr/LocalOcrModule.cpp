#include "localocr/LocalOcrModule.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "common/Errors.h"
#include "common/ExecutableDirectory.h"
#include "localocr/LocalOcrMessages.h"
#include "localocr/ModuleLibrary.h"

namespace glyphwell {

GlyphwellOcrRecognizeFunction LoadLocalOcrModule() {
    // Beside the program first, then where an installed program keeps it; tests and
    // benchmarks run from folders of their own.
    const std::filesystem::path candidates[] = {
        ExecutableDirectory() / GLYPHWELL_LOCALOCR_MODULE_NAME,
        ExecutableDirectory() / GLYPHWELL_LOCALOCR_MODULE_INSTALLED,
        GLYPHWELL_LOCALOCR_MODULE_BUILT,
    };
    std::string reason = GLYPHWELL_LOCALOCR_MODULE_NAME;
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        if (!std::filesystem::exists(candidate, error)) {
            continue;
        }
        if (void* entry = OpenLibraryFunction(candidate, GLYPHWELL_OCR_ENTRY_POINT, reason)) {
            return reinterpret_cast<GlyphwellOcrRecognizeFunction>(entry);
        }
    }
    throw Error(EngineNotLoadedMessage(reason, GLYPHWELL_LOCALOCR_MODULE_PACKAGE));
}

}  // namespace glyphwell
