#pragma once

// The one entry point of the Tesseract module (glyphwell_tesseract), in C terms: the
// program opens the module at the first local recognition instead of linking Tesseract
// and Leptonica, which would load with every start.
#include <stddef.h>
#include <stdint.h>

extern "C" {

struct GlyphwellOcrRequest {
    const uint8_t* pixels;  // 8-bit grey, dark text on a light background
    int32_t width;
    int32_t height;
    int32_t bytesPerLine;
    const char* dataFolder;  // the folder of the .traineddata files, UTF-8
    const char* languages;   // "chi_sim+eng"
    int32_t deadlineMilliseconds;
};

// Receives the result: the recognised text lines, each followed by '\n', in reading order;
// or, on failure, the message for the user (UTF-8).
typedef void (*GlyphwellOcrSink)(void* context, const char* text, size_t size);

enum GlyphwellOcrStatus {
    GlyphwellOcrRecognised = 0,
    GlyphwellOcrFailed = 1,
};

// Recognises the picture with the engine for `dataFolder` and `languages`, which the module
// starts at its first call and keeps; calls are serialised. Hands the text or the message
// to `sink` exactly once and returns the status. Never throws.
typedef int (*GlyphwellOcrRecognizeFunction)(const GlyphwellOcrRequest* request,
                                             GlyphwellOcrSink sink, void* context);

}  // extern "C"

// The exported name of the entry point; its version changes with the request's layout.
#define GLYPHWELL_OCR_ENTRY_POINT "glyphwell_ocr_recognize_v1"
