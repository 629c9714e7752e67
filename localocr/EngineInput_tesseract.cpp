/*
 * Checks the language data, then turns the picture into prepared grey pixels and hands them over
 * with the data folder and language list.
 */
#include <utility>

#include "localocr/EngineInput.h"
#include "localocr/GreyPicture.h"
#include "localocr/LanguageData.h"
#include "localocr/TextPreparation.h"

namespace glyphwell {

EngineInput PrepareEngineInput(const PreviewBitmap& picture) {
    const std::filesystem::path dataFolder = LanguageDataFolder();
    // Runs before the conversion, so missing data is reported without any work on the pixels.
    RequireLanguageData(dataFolder);
    PreparedPicture prepared = PrepareForRecognition(ToGreyOnWhite(picture));
    EngineInput input;
    input.hasText = prepared.hasInk;
    input.width = prepared.picture.width;
    input.height = prepared.picture.height;
    // One byte a pixel in unpadded rows makes the line length equal the width.
    input.bytesPerLine = prepared.picture.width;
    input.bytesPerPixel = 1;
    input.pixels = std::move(prepared.picture.pixels);
    input.dataFolder = dataFolder.string();
    input.languages = std::string(LocalLanguages);
    return input;
}

}  // namespace glyphwell
