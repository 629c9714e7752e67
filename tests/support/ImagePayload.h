#pragma once

#include <string>

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// The payload text of the preview picture: its bitmap file image in base64, lines of 76
// characters separated by CR LF. No picture, or an empty one, gives the empty text. The
// picture is read, not changed.
std::string ImageToBase64(const PreviewBitmap* picture);

}  // namespace glyphwell
