// The Tesseract module: the one place that links Tesseract and Leptonica. The program
// opens it at the first local recognition (LocalOcrModule.cpp); tests and benchmarks
// may link it directly.
#include <leptonica/allheaders.h>
#include <omp.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <exception>
#include <memory>
#include <mutex>
#include <string>

#include "localocr/LocalOcrAbi.h"
#include "localocr/LocalOcrMessages.h"
#include "localocr/TesseractModule.h"

namespace glyphwell {
namespace {

struct RecognitionFailure {
    std::string message;
};

// One Tesseract instance for the life of the process: starting it reads some 50 MB of
// models, which is most of the time of a first recognition.
class Engine {
public:
    std::string Recognise(const GlyphwellOcrRequest& request) {
        Start(request.dataFolder, request.languages);
        // Tesseract asks OpenMP for four threads whatever the machine is doing; on a busy
        // machine they wait for each other and a recognition takes several times longer.
        // Dynamic teams shrink to the cores that are free. Set per call: the setting
        // belongs to the calling thread, and each press may come from another one.
        omp_set_dynamic(1);
        api_->SetImage(request.pixels, request.width, request.height, request.bytesPerPixel,
                       request.bytesPerLine);
        tesseract::ETEXT_DESC monitor;
        if (request.deadlineMilliseconds > 0) {
            monitor.set_deadline_msecs(request.deadlineMilliseconds);
        }
        const int status = api_->Recognize(&monitor);
        if (monitor.deadline_exceeded()) {
            api_->Clear();
            throw RecognitionFailure{std::string(LocalEngineTimeoutMessage)};
        }
        if (status != 0) {
            api_->Clear();
            throw RecognitionFailure{std::string(LocalEngineFailedMessage)};
        }
        std::string text;
        const std::unique_ptr<tesseract::ResultIterator> line(api_->GetIterator());
        if (line) {
            // The iterator walks the blocks and their lines in reading order.
            do {
                const std::unique_ptr<char[]> utf8(line->GetUTF8Text(tesseract::RIL_TEXTLINE));
                if (utf8) {
                    std::string lineText(utf8.get());
                    while (!lineText.empty() &&
                           (lineText.back() == '\n' || lineText.back() == ' ')) {
                        lineText.pop_back();
                    }
                    text += lineText;
                    text += '\n';
                }
            } while (line->Next(tesseract::RIL_TEXTLINE));
        }
        api_->Clear();
        return text;
    }

private:
    void Start(const std::string& dataFolder, const std::string& languages) {
        if (api_ && dataFolder == dataFolder_ && languages == languages_) {
            return;
        }
        api_.reset();
        // Leptonica's own complaints would land on stderr too (on Windows it is built
        // without image file formats, and says so when Tesseract sets up its debug fonts).
        setMsgSeverity(L_SEVERITY_NONE);
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        // Tesseract's own notes ("Estimating resolution as ...") would land on the
        // program's stderr, which the command line keeps for its messages.
        api->SetVariable("debug_file", GLYPHWELL_NULL_DEVICE);
        if (api->Init(dataFolder.c_str(), languages.c_str(), tesseract::OEM_LSTM_ONLY) != 0) {
            throw RecognitionFailure{EngineNotStartedMessage(dataFolder)};
        }
        api->SetPageSegMode(tesseract::PSM_AUTO);
        api_ = std::move(api);
        dataFolder_ = dataFolder;
        languages_ = languages;
    }

    std::unique_ptr<tesseract::TessBaseAPI> api_;
    std::string dataFolder_;
    std::string languages_;
};

std::mutex engineMutex;

Engine& TheEngine() {
    // Left to the end of the process on purpose: Tesseract's models and its OpenMP threads
    // need no tidying at exit, and destroying them there only slows the exit down.
    static Engine* engine = new Engine;  // NOLINT: kept for the life of the process
    return *engine;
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
        const std::string text = TheEngine().Recognise(*request);
        sink(context, text.data(), text.size());
        return GlyphwellOcrRecognised;
    } catch (const RecognitionFailure& failure) {
        message = failure.message;
    } catch (const std::exception&) {
        message = std::string(LocalEngineFailedMessage);
    } catch (...) {
        message = std::string(LocalEngineFailedMessage);
    }
    sink(context, message.data(), message.size());
    return GlyphwellOcrFailed;
}
