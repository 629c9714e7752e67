#pragma once

// The recognition body made by separate steps from the payload text: the reference the
// one-pass body of service/RecognitionPayload.h is checked against.

#include <cstddef>
#include <string>
#include <string_view>

#include "service/RecognitionPayload.h"

namespace glyphwell {

// URL form encoding of one text: letters, digits and "*", "-", ".", "_" unchanged, a space
// as "+", every other byte as "%" and two upper-case hexadecimal digits.
std::string FormUrlEncode(std::string_view text);

// The length of FormUrlEncode(text), counted without encoding.
std::size_t FormUrlEncodedLength(std::string_view text);

// The body of the recognition request: "image=" followed by the encoded payload text,
// nothing before or after it.
std::string BuildRecognitionBody(std::string_view payload);

}  // namespace glyphwell
