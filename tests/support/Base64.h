#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace glyphwell {

// Base64 (RFC 4648 alphabet and padding) with CR LF after every 19th complete group of
// four characters, never after a padded last group. n bytes give
// 4 * ceil(n / 3) + 2 * floor(n / 57) characters; no bytes give the empty text.
std::string EncodeBase64Ansi(const std::uint8_t* data, std::size_t length);

}  // namespace glyphwell
