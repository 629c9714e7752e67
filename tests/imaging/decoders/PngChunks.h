/*
 * Builds small PNG files in memory. AppendBigEndian writes the numbers, Chunk wraps data with its
 * length and checksum, and PngWith joins signature, header, the caller's chunks, compressed pixels
 * and end chunk. The caller's bytes go in unchecked, so a well-formed file needs them to be whole
 * chunks or empty.
 */
#pragma once

// PNG files made chunk by chunk, for the decoder's tests and benchmarks.
#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace glyphwell::test {

inline void AppendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xFF);
    }
}

inline std::string Chunk(std::string_view kind, std::string_view data) {
    std::string out;
    // The length counts the data alone, while the checksum covers kind and data. An empty IEND is
    // thus 12 bytes: length, kind and checksum at 4 each.
    AppendBigEndian(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(kind) + std::string(data);
    out += typed;
    AppendBigEndian(
        out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()),
                                              static_cast<uInt>(typed.size()))));
    return out;
}

// A 10 × 10 RGB picture of one colour, the given chunks between the header and the pixels.
inline std::vector<std::uint8_t> PngWith(const std::string& metadata) {
    std::string header;
    AppendBigEndian(header, 10);
    AppendBigEndian(header, 10);
    // Depth 8, colour type 2 (RGB), then zeros for compression, filter and interlace. The count of
    // 5 keeps those zeros, which would end a plain literal.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    std::string rows;
    for (int y = 0; y < 10; ++y) {
        rows += '\0';
        for (int x = 0; x < 10; ++x) {
            rows += "\xC8\x1E\x5A";
        }
    }
    std::vector<Bytef> packed(compressBound(static_cast<uLong>(rows.size())));
    // Goes into compress as the buffer's capacity and comes out as the packed length, which bounds
    // the bytes put into IDAT.
    uLongf packedSize = static_cast<uLongf>(packed.size());
    compress(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
             static_cast<uLong>(rows.size()));
    const std::string file =
        "\x89PNG\r\n\x1A\n" + Chunk("IHDR", header) + metadata +
        Chunk("IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize)) +
        Chunk("IEND", "");
    return std::vector<std::uint8_t>(file.begin(), file.end());
}

}  // namespace glyphwell::test
