// PNG metadata the picture does not need (text, colour profiles, suggested palettes, Exif):
// skipped, whatever its size or number, and the picture decoded as without it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "imaging/PngDecoder.h"
#include "tests/imaging/decoders/PngChunks.h"

namespace glyphwell {
namespace {

using test::Chunk;
using test::PngWith;

// Every copy is a complete chunk with its own length and checksum, so the result can stand in a
// PNG as it is. The 9 bytes of "Key\0value" make a chunk of 21 bytes, and 5000 of them 105000.
std::string Repeated(std::size_t count, std::string_view kind, std::string_view data) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        out += Chunk(kind, data);
    }
    return out;
}

// The metadata is made by the case that reads it: every case runs in a process of its own,
// and making all of them (over 100 MB) in each process would cost every case a second.
struct MetadataCase {
    const char* name;
    std::string (*metadata)();
};

class PngMetadata : public ::testing::TestWithParam<MetadataCase> {};

TEST_P(PngMetadata, IsSkippedAndThePictureDecodes) {
    const PreviewBitmap picture = DecodePng(PngWith(GetParam().metadata()));
    ASSERT_EQ(picture.width, 10);
    ASSERT_EQ(picture.height, 10);
    ASSERT_EQ(picture.bitsPerPixel, 24);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const std::uint8_t* pixel = picture.Row(y) + 3 * x;
            ASSERT_EQ(pixel[0], 0x5A);  // blue, green, red
            ASSERT_EQ(pixel[1], 0x1E);
            ASSERT_EQ(pixel[2], 0xC8);
        }
    }
}

std::string TwentyMegabytes() {
    return std::string(20'000'000, 'x');
}

INSTANTIATE_TEST_SUITE_P(
    Chunks, PngMetadata,
    ::testing::Values(
        MetadataCase{"None", [] { return std::string(); }},
        // Each larger than the 8 MB any kept chunk may have.
        MetadataCase{
            "LargeText",
            [] { return Chunk("tEXt", "Comment" + std::string(1, '\0') + TwentyMegabytes()); }},
        MetadataCase{
            "LargeCompressedText",
            [] { return Chunk("zTXt", "Comment" + std::string(2, '\0') + TwentyMegabytes()); }},
        MetadataCase{
            "LargeInternationalText",
            [] { return Chunk("iTXt", "Comment" + std::string(5, '\0') + TwentyMegabytes()); }},
        MetadataCase{
            "LargeColourProfile",
            [] { return Chunk("iCCP", "icc" + std::string(2, '\0') + TwentyMegabytes()); }},
        MetadataCase{"LargeExif", [] { return Chunk("eXIf", "MM" + TwentyMegabytes()); }},
        MetadataCase{"LargeUnknown", [] { return Chunk("grOw", TwentyMegabytes()); }},
        MetadataCase{"ManyTexts",
                     [] { return Repeated(5000, "tEXt", std::string("Key\0value", 9)); }},
        MetadataCase{
            "ManyTimes",
            [] { return Repeated(5000, "tIME", std::string("\x07\xE3\x0B\x01\x0C\x00\x00", 7)); }}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace glyphwell
