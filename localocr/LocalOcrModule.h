#pragma once

#include "localocr/LocalOcrAbi.h"

namespace glyphwell {

// Opens the engine module, beside the program (else where an installed program or the
// build keeps it), and returns its entry point; the module stays loaded for the life of the
// process. Throws Error with EngineNotLoadedMessage when it cannot.
GlyphwellOcrRecognizeFunction LoadLocalOcrModule();

}  // namespace glyphwell
