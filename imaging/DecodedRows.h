#pragma once

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// Rewrites that more than one decoder makes to its rows once the library has filled them.

// Multiplies each BGRA pixel's colour by its alpha (rounded), in place.
void PremultiplyRows(PreviewBitmap& bitmap);

// Spreads each row's packed 2-bit samples to one 4-bit index each, in place: working from
// the right end, every source byte is read before its place is written over.
void WidenTwoBitRows(PreviewBitmap& bitmap);

}  // namespace glyphwell
