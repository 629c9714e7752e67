/*
 * Takes a picture through the size checks, the preparation of the engine's input, the call through
 * the C interface and the splitting of the returned text into lines. Failures reach the caller as
 * Error, whether found here or reported by the engine through its status and the sink.
 */
#include "localocr/LocalRecognizer.h"

#include <mutex>

#include "common/Errors.h"
#include "localocr/EngineInput.h"
#include "localocr/LocalOcrMessages.h"
#include "localocr/LocalOcrModule.h"
#include "localocr/RecognisedLines.h"
#include "localocr/RecognitionLimits.h"
#include "localocr/RecognitionTimeLimit.h"

namespace glyphwell {
namespace {

struct SinkResult {
    std::string text;
};

// Copies the text, so the result does not depend on the engine's buffer after the call. The
// context must be the SinkResult that was passed along with this function.
void Collect(void* context, const char* text, std::size_t size) {
    static_cast<SinkResult*>(context)->text.assign(text, size);
}

}  // namespace

GlyphwellOcrRecognizeFunction LocalOcrEngine() {
    static std::mutex mutex;
    static GlyphwellOcrRecognizeFunction engine = nullptr;
    // Held while the module loads, so threads arriving together open it once. If loading throws,
    // the pointer stays null and the lock is released.
    const std::lock_guard lock(mutex);
    if (engine == nullptr) {
        engine = LoadLocalOcrModule();
    }
    return engine;
}

LocalRecognizer::LocalRecognizer(GlyphwellOcrRecognizeFunction engine) : engine_(engine) {}

// The pixel count is computed in 64 bits: 50000 x 50000 is 2.5 billion, more than 32 signed bits
// hold.
std::vector<std::string> LocalRecognizer::Recognise(const PreviewBitmap& picture) const {
    // Checked before any copy is made: a huge picture costs no memory on top.
    if (std::int64_t{picture.width} * picture.height > MaxRecognitionPixels) {
        throw Error(PictureTooLargeMessage(picture.width, picture.height));
    }
    if (picture.width > MaxRecognitionSide || picture.height > MaxRecognitionSide) {
        throw Error(PictureTooLongMessage(picture.width, picture.height, MaxRecognitionSide));
    }
    const std::chrono::milliseconds timeLimit = RecognitionTimeLimitFromEnvironment();
    const EngineInput input = PrepareEngineInput(picture);
    if (!input.hasText) {
        return {};
    }
    // Chosen only after the check for text, so a blank picture never loads the module.
    const GlyphwellOcrRecognizeFunction engine = engine_ != nullptr ? engine_ : LocalOcrEngine();
    // The request borrows the pixels and the folder name from input, which must therefore outlive
    // the engine call.
    const GlyphwellOcrRequest request{input.pixels.data(),
                                      input.width,
                                      input.height,
                                      input.bytesPerLine,
                                      input.bytesPerPixel,
                                      input.dataFolder.c_str(),
                                      "",
                                      static_cast<std::int32_t>(timeLimit.count())};
    SinkResult result;
    if (engine(&request, &Collect, &result) != GlyphwellOcrRecognised) {
        // On failure the sink has received the message for the user instead of recognised text.
        throw Error(result.text);
    }
    return SplitRecognisedLines(result.text);
}

}  // namespace glyphwell
