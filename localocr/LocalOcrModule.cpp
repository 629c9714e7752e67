#include "localocr/LocalOcrModule.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/Errors.h"
#include "common/ExecutableDirectory.h"
#include "common/FileMessages.h"
#include "localocr/LocalOcrMessages.h"
#include "localocr/ModuleLibrary.h"

namespace glyphwell {

GlyphwellOcrRecognizeFunction LoadLocalOcrModule() {
    // Beside the program first, then where an installed program keeps it, then where the
    // build left it, for tests and benchmarks that run from folders of their own (a
    // package's program has no such path).
    std::vector<std::filesystem::path> candidates{
        ExecutableDirectory() / GLYPHWELL_LOCALOCR_MODULE_NAME,
        (ExecutableDirectory() / GLYPHWELL_LOCALOCR_MODULE_INSTALLED).lexically_normal(),
    };
    if (const std::string_view built = GLYPHWELL_LOCALOCR_MODULE_BUILT; !built.empty()) {
        candidates.emplace_back(built);
    }
    std::string reason = GLYPHWELL_LOCALOCR_MODULE_NAME;
    for (const std::filesystem::path& candidate : candidates) {
        std::error_code error;
        const std::filesystem::file_type type = std::filesystem::status(candidate, error).type();
        if (type == std::filesystem::file_type::not_found) {
            continue;
        }
        // Opening a FIFO or a device would wait for ever: only a regular file is opened.
        if (type != std::filesystem::file_type::regular) {
            reason = PathUtf8(candidate) + ": " + std::string(NotARegularFileReason);
            continue;
        }
        if (void* entry = OpenLibraryFunction(candidate, GLYPHWELL_OCR_ENTRY_POINT, reason)) {
            return reinterpret_cast<GlyphwellOcrRecognizeFunction>(entry);
        }
    }
    throw Error(EngineNotLoadedMessage(reason, GLYPHWELL_LOCALOCR_MODULE_PACKAGE));
}

}  // namespace glyphwell
