#pragma once

#include <cstddef>
#include <cstdint>

namespace glyphwell::base64 {

// Encoders of whole 57-byte lines: each line into 76 characters and CR LF, so out takes
// 78 * lines characters. Each returns the end of its output.
using LineEncoder = char* (*)(const std::uint8_t* in, std::size_t lines, char* out);

char* EncodeLinesScalar(const std::uint8_t* in, std::size_t lines, char* out);

// Only on a processor with AVX2 (HasAvx2LineEncoder()).
char* EncodeLinesAvx2(const std::uint8_t* in, std::size_t lines, char* out);
bool HasAvx2LineEncoder();

// The fastest encoder this processor runs.
LineEncoder ChooseLineEncoder();

}  // namespace glyphwell::base64
