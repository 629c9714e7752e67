#pragma once

#include "localocr/VectorIsa.h"

namespace glyphwell {

// Softmax along each row of `rows` x `columns` floats, in place: exp(x - the row's
// largest) over the row's sum of them. The vector paths compute exp with a polynomial
// good to about two units in the last place.
void SoftmaxRows(VectorIsa isa, float* values, int rows, int columns);

}  // namespace glyphwell
