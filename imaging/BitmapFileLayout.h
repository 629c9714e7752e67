#pragma once

#include <cstddef>
#include <cstdint>

// Where the fields of a bitmap file's headers sit, in bytes from the start of their header
// (all little-endian). Named after the fields of the system's structures.
namespace glyphwell::bitmap_file {

// BITMAPFILEHEADER: "BM", bfSize, two reserved words, bfOffBits (where the pixels start).
inline constexpr std::size_t FileHeaderSize = 14;
inline constexpr std::size_t OffBitsAt = 10;

// The header after it starts with its own size, which says which of them it is.
inline constexpr std::size_t HeaderSizeAt = 0;

// BITMAPCOREHEADER: 16-bit width and height, 3-byte colour-table entries.
inline constexpr std::size_t CoreHeaderSize = 12;
inline constexpr std::size_t CoreWidthAt = 4;
inline constexpr std::size_t CoreHeightAt = 6;
inline constexpr std::size_t CoreBitCountAt = 10;
inline constexpr std::size_t CoreTableEntrySize = 3;

// BITMAPINFOHEADER (and the V2 to V5 headers, which extend it): 32-bit signed width and
// height (a negative height is stored top-down), 4-byte colour-table entries.
inline constexpr std::size_t InfoHeaderSize = 40;
inline constexpr std::size_t InfoWidthAt = 4;
inline constexpr std::size_t InfoHeightAt = 8;
inline constexpr std::size_t InfoBitCountAt = 14;
inline constexpr std::size_t InfoCompressionAt = 16;
inline constexpr std::size_t InfoXPelsPerMeterAt = 24;
inline constexpr std::size_t InfoYPelsPerMeterAt = 28;
inline constexpr std::size_t InfoClrUsedAt = 32;
inline constexpr std::size_t InfoTableEntrySize = 4;

// The red, green and blue masks of a bit-field bitmap: inside a V2 or later header (52
// bytes and up) right after the info header's fields, else just after the info header;
// there an alpha-bit-field file adds an alpha mask.
inline constexpr std::size_t V2HeaderSize = 52;
inline constexpr std::size_t MasksAt = InfoHeaderSize;
inline constexpr std::size_t MasksSize = 12;
inline constexpr std::size_t AlphaMaskSize = 4;

// biCompression of a bit-field bitmap with an alpha mask (BI_ALPHABITFIELDS).
inline constexpr std::uint32_t CompressionAlphaBitfields = 6;

}  // namespace glyphwell::bitmap_file
