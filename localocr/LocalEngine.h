#pragma once

#include <string_view>

#include "localocr/LocalRecognizer.h"
#include "service/RecognitionEngine.h"

namespace glyphwell {

// The built-in recogniser as the window's second engine beside the cloud service: the
// recognition kind and the token mean nothing to it. The engine module is opened at its
// first recognition and kept.
class LocalEngine final : public RecognitionEngine {
public:
    RecognitionOutcome Recognise(const PreviewBitmap& picture, int kind,
                                 std::string_view token) override {
        static_cast<void>(kind);
        static_cast<void>(token);
        RecognitionOutcome outcome;
        outcome.lines = recognizer_.Recognise(picture);
        return outcome;
    }

private:
    LocalRecognizer recognizer_;
};

}  // namespace glyphwell
