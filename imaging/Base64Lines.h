#pragma once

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
bool HasAvx2LineEncoder();

// The fastest encoder this processor runs.
LineEncoder ChooseLineEncoder();

// Fewer than 57 bytes: whole groups, then the padded group; no line break. out takes
// 4 * ceil(length / 3) characters. Returns the end of the output.
char* EncodeTail(const std::uint8_t* in, std::size_t length, char* out);

// Appends the text of whole lines to text, written once (never zero-filled first).
void AppendLines(LineEncoder encode, const std::uint8_t* in, std::size_t lines, std::string& text);

}  // namespace glyphwell::base64
