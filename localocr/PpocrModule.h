#pragma once

#include "localocr/LocalOcrAbi.h"

// The module's entry point, for tests and benchmarks that link the engine directly
// (glyphwell_ppocr_engine). The program itself reaches it only through
// LoadLocalOcrModule().
extern "C" int glyphwell_ocr_recognize_v2(const GlyphwellOcrRequest* request, GlyphwellOcrSink sink,
                                          void* context);
