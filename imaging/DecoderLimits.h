#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace glyphwell {

// The largest picture a decoder accepts, checked against the file's header before any
// pixel memory is taken: 2^26 pixels (256 MiB at 32 bits per pixel; a few bytes of file
// may declare any size), and no side longer than 1,000,000 pixels (which keeps a
// decoder's row buffers small).
inline constexpr std::uint64_t MaxPicturePixels = std::uint64_t{1} << 26;
inline constexpr std::uint64_t MaxPictureSide = 1'000'000;

// Throws Error("<format> image is too large (W × H pixels)") when the size exceeds either
// limit, and Error("<format> image has no pixels (W × H pixels)") when a side is 0.
void CheckPictureSize(std::string_view format, std::uint64_t width, std::uint64_t height,
                      std::uint64_t maxPixels);

// "Not a <format> file: starts with 0x89 0x50" (the first two bytes, or the only one), or
// "<format> file is empty" for no bytes at all.
std::string NotThisFormatMessage(std::string_view format, std::span<const std::uint8_t> bytes);

// "Not enough memory to decode the <format> image".
std::string OutOfMemoryMessage(std::string_view format);

}  // namespace glyphwell
