#pragma once

#include <string>

#include "PreviewBitmap.h"

namespace glyphwell {

// What one recognition press sends: the payload text of the preview picture and the request
// body that carries it.
struct RecognitionPayload {
    std::string imageBase64;  // ImageToBase64(picture)
    std::string body;         // BuildRecognitionBody(imageBase64)
};

// Both texts in one go, the body made straight from the bitmap file image rather than by a
// second walk over the payload text. Same bytes as the two functions; no picture, or an
// empty one, gives two empty texts. The picture is read, not changed.
RecognitionPayload BuildRecognitionPayload(const PreviewBitmap* picture);

}  // namespace glyphwell
