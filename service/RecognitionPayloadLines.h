#pragma once

// Encoders that make the payload text and the request body of whole 57-byte lines of the
// file image in one pass: each line gives its 76 base64 characters and CR LF to the payload
// and the same characters form-encoded ("+" as "%2B", "/" as "%2F", CR LF as "%0D%0A") to
// the body.

#include <cstddef>
#include <cstdint>

namespace glyphwell::payload {

// The most body characters one line can take ("%2F" 76 times and "%0D%0A").
inline constexpr std::size_t MaxLineBody = 3 * 76 + 6;
// How far past its end an encoder may write into the body (later lines overwrite it).
inline constexpr std::size_t BodySlack = 32;

struct LineEnds {
    char* text;
    char* body;
};

// text takes exactly 78 characters per line; body up to MaxLineBody per line plus
// BodySlack. Returns where each output ends.
using LineEncoder = LineEnds (*)(const std::uint8_t* in, std::size_t lines, char* text, char* body);

LineEnds EncodeLinesScalar(const std::uint8_t* in, std::size_t lines, char* text, char* body);

// Only on a processor with AVX2 (base64::HasAvx2LineEncoder()).
LineEnds EncodeLinesAvx2(const std::uint8_t* in, std::size_t lines, char* text, char* body);

// The fastest encoder this processor runs.
LineEncoder ChooseLineEncoder();

}  // namespace glyphwell::payload
