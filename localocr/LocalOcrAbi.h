#pragma once

// The one entry point of the engine module, in C terms: the program opens the module at the
// first local recognition instead of linking the engine's libraries, which would load with
// every start. The module is glyphwell_ppocr (PP-OCRv4 on OpenCV's DNN module).
#include <stddef.h>
#include <stdint.h>

extern "C" {

struct GlyphwellOcrRequest {
    const uint8_t* pixels;  // rows top-down
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
    // 1: 8-bit grey; 3: B, G, R as the picture shows them.
    int32_t bytesPerPixel;
    const char* dataFolder;  // the folder of the engine's models, UTF-8
    const char* languages;   // unused: the models know their languages (""); kept for the layout
    int32_t deadlineMilliseconds;
};

// Receives the result: the recognised text lines, each followed by '\n', in reading order;
// or, on failure, the message for the user (UTF-8).
typedef void (*GlyphwellOcrSink)(void* context, const char* text, size_t size);

enum GlyphwellOcrStatus {
    GlyphwellOcrRecognised = 0,
    GlyphwellOcrFailed = 1,
};

// Recognises the picture with the engine for `dataFolder`, which the module
// starts at its first call and keeps; calls are serialised. Hands the text or the message
// to `sink` exactly once and returns the status. Never throws.
typedef int (*GlyphwellOcrRecognizeFunction)(const GlyphwellOcrRequest* request,
                                             GlyphwellOcrSink sink, void* context);

}  // extern "C"

// The exported name of the entry point; its version changes with the request's layout.
#define GLYPHWELL_OCR_ENTRY_POINT "glyphwell_ocr_recognize_v2"
