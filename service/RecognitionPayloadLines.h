#pragma once

// Encoders that make the request body of whole 57-byte lines of a file image in one pass:
// each line gives its 76 base64 characters and CR LF, form-encoded ("+" as "%2B", "/" as
// "%2F", CR LF as "%0D%0A"), without the base64 text ever being held.

#include <cstddef>
#include <cstdint>

namespace glyphwell::payload {

// The most body characters one line can take ("%2F" 76 times and "%0D%0A").
inline constexpr std::size_t MaxLineBody = 3 * 76 + 6;
// How far past its end an encoder may write into the body (later lines overwrite it).
inline constexpr std::size_t BodySlack = 32;

// body takes up to MaxLineBody characters per line plus BodySlack. Returns where the body
// ends.
using LineEncoder = char* (*)(const std::uint8_t* in, std::size_t lines, char* body);

char* EncodeLinesScalar(const std::uint8_t* in, std::size_t lines, char* body);

// Only on a processor with AVX2 (base64::HasAvx2LineEncoder()).
char* EncodeLinesAvx2(const std::uint8_t* in, std::size_t lines, char* body);

// The fastest encoder this processor runs.
LineEncoder ChooseLineEncoder();

}  // namespace glyphwell::payload
