#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// What one recognition gives the window.
struct RecognitionOutcome {
    // The result box's lines, in order (ExtractResultLines of a cloud reply).
    std::vector<std::string> lines;
    // The service no longer accepts the access token it was given (RefusesToken).
    bool tokenRefused = false;
    // The picture fits the service's limit in no format, so nothing was sent; the user is
    // told PictureTooLargeMessage (RecognitionPayload.h).
    bool pictureTooLarge = false;
    // The reply is the service's refusal (ReportsAnError): the lines are the reply itself,
    // shown as it came; the one-gesture capture tells it rather than copying it.
    bool serviceRefused = false;
};

// Turns a picture into text. The cloud service (RecognitionClient) is one engine; an engine
// that works on this machine can stand beside it. Recognise may run on a worker thread:
// it touches no window and holds no state another call could see half-made.
class RecognitionEngine {
public:
    virtual ~RecognitionEngine() = default;

    // The text of `picture` for the recognition kind `kind` (an index of RecognitionKinds).
    // `token` is the cloud's access token; an engine that needs none ignores it. Throws
    // Error with the user's message when the recognition cannot be had.
    virtual RecognitionOutcome Recognise(const PreviewBitmap& picture, int kind,
                                         std::string_view token) = 0;
};

}  // namespace glyphwell
