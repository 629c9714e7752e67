#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glyphwell {

// Base64 (RFC 4648 alphabet, "=" padding) on one line, without line breaks.
std::string EncodeBase64Line(std::string_view bytes);

// The bytes of canonical one-line base64, or nothing for any other text (a wrong length,
// a character outside the alphabet, misplaced padding, non-zero padding bits).
std::optional<std::string> DecodeBase64Line(std::string_view text);

}  // namespace glyphwell
