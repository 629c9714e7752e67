#pragma once

// The payload text on its own, in lines (the press sends only the body, made by
// service/RecognitionPayloadLines.h): the reference the body encoders are checked against.

#include <cstddef>
#include <cstdint>
#include <string>

namespace glyphwell::base64 {

// Encoders of whole 57-byte lines: each line into 76 characters and CR LF, so out takes
// 78 * lines characters. Each returns the end of its output.
using LineEncoder = char* (*)(const std::uint8_t* in, std::size_t lines, char* out);

char* EncodeLinesScalar(const std::uint8_t* in, std::size_t lines, char* out);

// Only on a processor with AVX2 (HasAvx2LineEncoder()).
char* EncodeLinesAvx2(const std::uint8_t* in, std::size_t lines, char* out);

// The fastest encoder this processor runs.
LineEncoder ChooseLineEncoder();

// Appends the text of whole lines to text, written once (never zero-filled first).
void AppendLines(LineEncoder encode, const std::uint8_t* in, std::size_t lines, std::string& text);

}  // namespace glyphwell::base64
