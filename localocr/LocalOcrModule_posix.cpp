/*
 * Tries a list of places for the engine module in order and returns the entry point of the first
 * one that opens and exports it. A failed candidate leaves its reason behind and the search goes
 * on, so the error reports the last failure.
 */
#include <dlfcn.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "common/Errors.h"
#include "localocr/LocalOcrMessages.h"
#include "localocr/LocalOcrModule.h"

namespace glyphwell {
namespace {

std::vector<std::filesystem::path> ModuleCandidates() {
    std::vector<std::filesystem::path> candidates;
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, the build's own path is still tried.
    if (!error) {
        candidates.push_back(program.parent_path() / GLYPHWELL_LOCALOCR_MODULE_NAME);
    }
    // Tests and benchmarks run from folders of their own.
    candidates.emplace_back(GLYPHWELL_LOCALOCR_MODULE_BUILT);
    return candidates;
}

}  // namespace

GlyphwellOcrRecognizeFunction LoadLocalOcrModule() {
    // Stays the bare module name when no candidate exists.
    std::string reason = GLYPHWELL_LOCALOCR_MODULE_NAME;
    for (const std::filesystem::path& candidate : ModuleCandidates()) {
        std::error_code error;
        if (!std::filesystem::exists(candidate, error)) {
            continue;
        }
        // Kept open for the life of the process (never closed): the engine lives in it.
        void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
        // RTLD_NOW binds functions at opening, so an unresolved one shows up here and not in the
        // middle of a recognition.
        if (module == nullptr) {
            // Read once into a variable, because dlerror clears its message when called.
            const char* text = dlerror();
            reason = text != nullptr ? text : candidate.string();
            continue;
        }
        void* entry = dlsym(module, GLYPHWELL_OCR_ENTRY_POINT);
        if (entry == nullptr) {
            reason = candidate.string() + ": " + GLYPHWELL_OCR_ENTRY_POINT;
            continue;
        }
        return reinterpret_cast<GlyphwellOcrRecognizeFunction>(entry);
    }
    throw Error(EngineNotLoadedMessage(reason));
}

}  // namespace glyphwell
