#pragma once

#include <QImage>

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// The picture as the preview draws it: alpha blended for premultiplied pixels, and the
// transparent colour (if any) turned into alpha 0 so that those pixels stay undrawn.
// Shares nothing with the bitmap; the result may be kept after the bitmap goes.
QImage ToDisplayImage(const PreviewBitmap& bitmap);

// A 32-bit CompressionRgb bitmap of the image's size (the form a pasted picture takes).
PreviewBitmap FromQImage(const QImage& image);

}  // namespace glyphwell
