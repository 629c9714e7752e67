#pragma once

#include <string>

#include "common/HugePagesBuffer.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// What one recognition press sends: the payload text of the preview picture and the request
// body that carries it.
struct RecognitionPayload {
    std::string imageBase64;  // ImageToBase64(picture)
    std::string body;         // BuildRecognitionBody(imageBase64)
};

// One pass from the picture to both texts: the file image is read piece by piece from the
// picture (never held whole), and each line of it gives its payload line and its body line
// together. The payload goes into imageBase64, whose storage is reused when it is large
// enough (it is replaced at each press anyway); the body, "image=" and the form-encoded
// payload, is returned in pages of its own, sized to the text without a copy. Same bytes as
// ImageToBase64 and BuildRecognitionBody; no picture, or an empty one, gives an empty
// payload and an empty body. The picture is read, not changed. Throws like WriteBitmapFile,
// or std::bad_alloc; imageBase64 is then empty.
PageBuffer BuildRecognitionRequest(const PreviewBitmap* picture, std::string& imageBase64);

// The same texts, both as strings (the body copied once more). For callers that need
// std::string; the press itself uses BuildRecognitionRequest.
RecognitionPayload BuildRecognitionPayload(const PreviewBitmap* picture);

}  // namespace glyphwell
