#include "localocr/LocalRecognizer.h"

#include <mutex>
#include <utility>

#include "common/Errors.h"
#include "localocr/LanguageData.h"
#include "localocr/LocalOcrMessages.h"
#include "localocr/LocalOcrModule.h"
#include "localocr/RecognisedLines.h"

namespace glyphwell {
namespace {

void RequireRecognisableSize(std::int64_t width, std::int64_t height) {
    if (width * height > MaxRecognitionPixels) {
        throw Error(PictureTooLargeMessage(width, height));
    }
    if (width > MaxRecognitionSide || height > MaxRecognitionSide) {
        throw Error(PictureTooLongMessage(width, height, MaxRecognitionSide));
    }
}

struct SinkResult {
    std::string text;
};

void Collect(void* context, const char* text, std::size_t size) {
    static_cast<SinkResult*>(context)->text.assign(text, size);
}

}  // namespace

GlyphwellOcrRecognizeFunction LocalOcrEngine() {
    static std::mutex mutex;
    static GlyphwellOcrRecognizeFunction engine = nullptr;
    const std::lock_guard lock(mutex);
    if (engine == nullptr) {
        engine = LoadLocalOcrModule();
    }
    return engine;
}

LocalRecognizer::LocalRecognizer(GlyphwellOcrRecognizeFunction engine, PreparationSteps steps)
    : engine_(engine), steps_(steps) {}

std::vector<std::string> LocalRecognizer::Recognise(const PreviewBitmap& picture) const {
    // Checked before the grey copy is made: a huge picture costs no memory on top.
    RequireRecognisableSize(picture.width, picture.height);
    return Recognise(ToGreyOnWhite(picture));
}

std::vector<std::string> LocalRecognizer::Recognise(GreyPicture picture) const {
    RequireRecognisableSize(picture.width, picture.height);
    const std::filesystem::path dataFolder = LanguageDataFolder();
    RequireLanguageData(dataFolder);
    const PreparedPicture prepared = PrepareForRecognition(std::move(picture), steps_);
    if (!prepared.hasInk) {
        return {};
    }
    const GlyphwellOcrRecognizeFunction engine = engine_ != nullptr ? engine_ : LocalOcrEngine();
    const std::string folder = dataFolder.string();
    const std::string languages(LocalLanguages);
    const GlyphwellOcrRequest request{prepared.picture.pixels.data(),
                                      prepared.picture.width,
                                      prepared.picture.height,
                                      prepared.picture.width,
                                      folder.c_str(),
                                      languages.c_str(),
                                      static_cast<std::int32_t>(LocalRecognitionDeadline.count())};
    SinkResult result;
    if (engine(&request, &Collect, &result) != GlyphwellOcrRecognised) {
        throw Error(result.text);
    }
    return SplitRecognisedLines(result.text);
}

}  // namespace glyphwell
