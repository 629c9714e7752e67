// The PP-OCR module: the one place that links OpenCV. The program opens it at the first
// local recognition (LocalOcrModule.cpp); tests and benchmarks may link it directly.
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <mutex>
#include <opencv2/imgproc.hpp>
#include <string>

#include "localocr/EngineFailure.h"
#include "localocr/LocalOcrAbi.h"
#include "localocr/LocalOcrMessages.h"
#include "localocr/PpocrEngine.h"
#include "localocr/PpocrModule.h"

namespace glyphwell {
namespace {

// One engine for the life of the process: reading the models is most of the time of a
// first recognition.
class Engines {
public:
    PpocrEngine& For(const std::string& folder) {
        if (!engine_ || folder != folder_) {
            engine_.reset();
            engine_ = std::make_unique<PpocrEngine>(std::filesystem::u8path(folder));
            folder_ = folder;
        }
        return *engine_;
    }

private:
    std::unique_ptr<PpocrEngine> engine_;
    std::string folder_;
};

std::mutex engineMutex;

Engines& TheEngines() {
    // Left to the end of the process on purpose: the nets need no tidying at exit, and
    // destroying them there only slows the exit down.
    static Engines* engines = new Engines;  // NOLINT: kept for the life of the process
    return *engines;
}

std::string Recognise(const GlyphwellOcrRequest& request) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(request.deadlineMilliseconds > 0
                                                        ? request.deadlineMilliseconds
                                                        : std::int32_t{24 * 3600 * 1000});
    const cv::Mat pixels(
        request.height, request.width, request.bytesPerPixel == 1 ? CV_8UC1 : CV_8UC3,
        const_cast<std::uint8_t*>(request.pixels), static_cast<std::size_t>(request.bytesPerLine));
    cv::Mat bgr = pixels;
    if (request.bytesPerPixel == 1) {
        cv::cvtColor(pixels, bgr, cv::COLOR_GRAY2BGR);
    }
    return TheEngines().For(request.dataFolder).Recognise(bgr, deadline);
}

}  // namespace
}  // namespace glyphwell

// The module's one export (the build hides every other symbol); GLYPHWELL_OCR_EXPORT is
// the platform's export attribute, defined by the build.
extern "C" GLYPHWELL_OCR_EXPORT int glyphwell_ocr_recognize_v2(const GlyphwellOcrRequest* request,
                                                               GlyphwellOcrSink sink,
                                                               void* context) {
    using namespace glyphwell;
    std::string message;
    try {
        const std::lock_guard lock(engineMutex);
        const std::string text = Recognise(*request);
        sink(context, text.data(), text.size());
        return GlyphwellOcrRecognised;
    } catch (const EngineFailure& failure) {
        message = failure.message;
    } catch (const std::exception&) {
        message = std::string(LocalEngineFailedMessage);
    } catch (...) {
        message = std::string(LocalEngineFailedMessage);
    }
    sink(context, message.data(), message.size());
    return GlyphwellOcrFailed;
}
