#pragma once

#include "localocr/LocalOcrAbi.h"

namespace glyphwell {

// Opens the Tesseract module, beside the program (or where the build left it), and returns
// its entry point; the module stays loaded for the life of the process. Throws Error with
// EngineNotLoadedMessage when it cannot.
GlyphwellOcrRecognizeFunction LoadLocalOcrModule();

}  // namespace glyphwell
