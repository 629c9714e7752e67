/*
 * Loads the engine module from the program's own folder and looks up its entry point, throwing
 * when either step fails.
 */
#include <windows.h>

#include <filesystem>
#include <string>

#include "common/Errors.h"
#include "localocr/LocalOcrMessages.h"
#include "localocr/LocalOcrModule.h"

namespace glyphwell {

GlyphwellOcrRecognizeFunction LoadLocalOcrModule() {
    std::wstring program(MAX_PATH, L'\0');
    const DWORD length =
        GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
    // Cuts the buffer to the characters written, so the path carries no trailing nulls.
    program.resize(length);
    const std::filesystem::path module =
        std::filesystem::path(program).parent_path() / GLYPHWELL_LOCALOCR_MODULE_NAME;
    // Kept loaded for the life of the process (never freed): the engine lives in it.
    const HMODULE handle = LoadLibraryW(module.c_str());
    if (handle == nullptr) {
        throw Error(EngineNotLoadedMessage(GLYPHWELL_LOCALOCR_MODULE_NAME));
    }
    const FARPROC entry = GetProcAddress(handle, GLYPHWELL_OCR_ENTRY_POINT);
    // The reason here is the entry point's name, whereas a failed load gives the module's name,
    // which tells the two apart.
    if (entry == nullptr) {
        throw Error(EngineNotLoadedMessage(GLYPHWELL_OCR_ENTRY_POINT));
    }
    return reinterpret_cast<GlyphwellOcrRecognizeFunction>(entry);
}

}  // namespace glyphwell
