/*
 * Locates the model folder, converts the picture to three-byte colour on white and packs both into
 * the engine's input. The pixel buffer is moved, not copied, and the languages stay empty.
 */
#include <algorithm>
#include <utility>

#include "common/FileMessages.h"
#include "localocr/ColourPicture.h"
#include "localocr/EngineInput.h"
#include "localocr/ModelFolder.h"

namespace glyphwell {
namespace {

// A picture of one colour has nothing the detector could find.
bool HasMoreThanOneColour(const ColourPicture& colour) {
    const std::uint8_t* first = colour.pixels.data();
    // Compares each later pixel with the first and stops at the first difference; a single pixel
    // counts as one colour.
    for (std::size_t at = 3; at < colour.pixels.size(); at += 3) {
        if (!std::equal(first, first + 3, colour.pixels.data() + at)) {
            return true;
        }
    }
    return false;
}

}  // namespace

EngineInput PrepareEngineInput(const PreviewBitmap& picture) {
    const std::filesystem::path folder = FindModelFolder(ModelFolderCandidates());
    ColourPicture colour = ToColourOnWhite(picture);
    EngineInput input;
    // Must come before the pixels are moved out below. The empty test goes first, so the
    // comparison has a first pixel to read.
    input.hasText = !colour.IsEmpty() && HasMoreThanOneColour(colour);
    input.width = colour.width;
    input.height = colour.height;
    input.bytesPerLine = colour.width * 3;
    input.bytesPerPixel = 3;
    input.pixels = std::move(colour.pixels);
    input.dataFolder = PathUtf8(folder);
    return input;
}

}  // namespace glyphwell
