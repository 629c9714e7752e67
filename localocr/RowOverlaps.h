#pragma once

#include <vector>

#include "localocr/ReadingOrder.h"

namespace glyphwell {

// The boxes with the overlaps between neighbours on one row taken out, each overlap parted
// in its middle. The detector often splits a line of large text at its word gaps, and each
// piece, grown back to the line's full extent, reaches into the next one: read as they
// are, the characters in the overlap come out twice ("it t includes"). Boxes that share
// no row, or lie one inside the other, are left as they are.
std::vector<BoxExtent> WithoutRowOverlaps(std::vector<BoxExtent> boxes);

}  // namespace glyphwell
