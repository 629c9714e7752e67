#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// What the engine module reads for one picture: its pixels in the form the engine wants
// and the folder of the engine's models.
struct EngineInput {
    std::vector<std::uint8_t> pixels;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t bytesPerLine = 0;
    std::int32_t bytesPerPixel = 0;
    std::string dataFolder;  // UTF-8
    bool hasText = false;    // false: nothing on the picture could be text; no engine call
};

// The picture made ready for the engine module (EngineInput_ppocr.cpp). Throws Error naming
// what to run when a model file is missing.
EngineInput PrepareEngineInput(const PreviewBitmap& picture);

}  // namespace glyphwell
