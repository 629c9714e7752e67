/*
 * Builds small bitmap files in memory, byte by byte, and checks what DecodeBmp makes of them. The
 * writers append little-endian numbers to a growing buffer, the file builder puts headers, masks
 * or palette and rows together in file order, and each test decodes the result. The good files
 * check row order, colour tables and colour masks; the damaged ones check the exact message of the
 * Error. Nothing is shared between tests and no picture is read from disk.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "imaging/BmpDecoder.h"

namespace glyphwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Lowest byte first: 0xF800 is stored as 00 F8 00 00. Signed sizes come here cast to unsigned, so
// a height of -2 is stored as FE FF FF FF.
void Put32(Bytes& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}
void Put16(Bytes& bytes, std::uint16_t value) {
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// A bitmap file with an info header (or a core one), then `extra` (masks, palette), then
// the rows as given (already padded).
Bytes BmpFile(std::int32_t width, std::int32_t height, std::uint16_t bits,
              std::uint32_t compression, const Bytes& extra, const Bytes& rows,
              bool coreHeader = false) {
    Bytes file{'B', 'M'};
    const std::uint32_t headerSize = coreHeader ? 12 : 40;
    // The file size and the reserved fields stay zero, so the pictures that decode here do so
    // without a true size in the header.
    Put32(file, 0);
    Put32(file, 0);
    // Where the pixels start. A palette of 8 bytes behind an info header gives 14 + 40 + 8 = 62;
    // this must follow the size of extra, or the rows would be read from the wrong place.
    Put32(file, 14 + headerSize + static_cast<std::uint32_t>(extra.size()));
    Put32(file, headerSize);
    if (coreHeader) {
        // A core header has 16-bit sizes and no compression field, so the compression argument has
        // no effect here.
        Put16(file, static_cast<std::uint16_t>(width));
        Put16(file, static_cast<std::uint16_t>(height));
        Put16(file, 1);
        Put16(file, bits);
    } else {
        Put32(file, static_cast<std::uint32_t>(width));
        Put32(file, static_cast<std::uint32_t>(height));
        Put16(file, 1);
        Put16(file, bits);
        Put32(file, compression);
        // Completes the 40 bytes: 20 are written above and 20 here. The number of colours used is
        // among these zeros.
        for (int i = 0; i < 5; ++i) {
            Put32(file, 0);
        }
    }
    file.insert(file.end(), extra.begin(), extra.end());
    file.insert(file.end(), rows.begin(), rows.end());
    return file;
}

TEST(BmpDecoder, BottomUpRowsComeOutTopDown) {
    // 24-bit, 2x2: the file's first row is the bottom one.
    const Bytes rows{1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    // Two pixels take 6 bytes, padded to 8 because rows end on a multiple of four.
    const PreviewBitmap bitmap = DecodeBmp(BmpFile(2, 2, 24, 0, {}, rows));
    EXPECT_EQ(bitmap.bitsPerPixel, 24);
    EXPECT_EQ(bitmap.pixels, (Bytes{7, 8, 9, 10, 11, 12, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0}));
}

TEST(BmpDecoder, TopDownPaletteKeepsItsTable) {
    const Bytes palette{0, 0, 0, 0, 255, 255, 255, 0};
    const Bytes rows{1, 0, 0, 0, 0, 1, 0, 0};
    // The negative height marks the rows as stored top first, so they must come out unchanged.
    const PreviewBitmap bitmap = DecodeBmp(BmpFile(2, -2, 8, 0, palette, rows));
    EXPECT_EQ(bitmap.pixels, rows);
    // No count given: the entries stored before the pixels.
    ASSERT_EQ(bitmap.colorTable.size(), 2u);
    EXPECT_EQ(bitmap.colorTable[1], (RgbQuad{255, 255, 255, 0}));
}

TEST(BmpDecoder, CoreHeaderWithThreeByteEntries) {
    const Bytes palette{10, 20, 30, 40, 50, 60};
    // 0x40 is 01000000 in bits: the first pixel has index 0, the second index 1.
    const PreviewBitmap bitmap = DecodeBmp(BmpFile(2, 1, 1, 0, palette, {0x40, 0, 0, 0}, true));
    EXPECT_EQ(bitmap.bitsPerPixel, 1);
    EXPECT_EQ(bitmap.colorTable, (std::vector<RgbQuad>{{10, 20, 30, 0}, {40, 50, 60, 0}}));
    EXPECT_EQ(bitmap.pixels, (Bytes{0x40, 0, 0, 0}));
}

TEST(BmpDecoder, SixteenBitsAreFiveFiveFiveUnlessMasksSayOtherwise) {
    // The bytes FF 7F read as 0x7FFF, all fifteen colour bits. Compression goes in as 0 but comes
    // out as bitfields with the masks filled in.
    const PreviewBitmap plain = DecodeBmp(BmpFile(1, 1, 16, 0, {}, {0xFF, 0x7F, 0, 0}));
    EXPECT_EQ(plain.compression, CompressionBitfields);
    EXPECT_EQ(plain.masks, (std::array<std::uint32_t, 3>{0x7C00, 0x03E0, 0x001F}));

    Bytes masks;
    Put32(masks, 0xF800);
    Put32(masks, 0x07E0);
    Put32(masks, 0x001F);
    const PreviewBitmap fields = DecodeBmp(BmpFile(1, 1, 16, 3, masks, {0xFF, 0xFF, 0, 0}));
    EXPECT_EQ(fields.masks, (std::array<std::uint32_t, 3>{0xF800, 0x07E0, 0x001F}));
}

TEST(BmpDecoder, DamagedFilesAreRefusedWithTheReason) {
    struct Case {
        const char* label;
        Bytes file;
        std::string message;
    };
    const Bytes row{0, 0, 0, 0};
    const std::string Truncated =
        "图片文件不完整（BMP 数据在文件结束前中断），可能没有下载或复制完";
    // TooLarge carries only 4 bytes of pixels and must still be refused for its size, so that
    // check has to come before the one for missing data.
    const std::vector<Case> cases{
        {"NotBmp", {'P', 'K', 3, 4}, "不是 BMP 图片文件"},
        {"Empty", {}, "图片文件是空的"},
        {"HeaderCut", {'B', 'M', 0, 0, 0, 0}, Truncated},
        {"PixelsCut", BmpFile(4, 4, 24, 0, {}, row), Truncated},
        {"Rle", BmpFile(1, 1, 8, 1, {}, row), "不支持这种 BMP 图片（压缩方式 1）"},
        {"Depth", BmpFile(1, 1, 7, 0, {}, row), "不支持这种 BMP 图片（每像素 7 位）"},
        {"NoPixels", BmpFile(0, 1, 24, 0, {}, row), "图片的宽度或高度为 0（0 × 1 像素）"},
        {"TooLarge", BmpFile(100000, 100000, 24, 0, {}, row),
         "图片太大（100000 × 100000 像素），最多可打开 67108864 像素、每边 1000000 像素"},
    };
    for (const Case& c : cases) {
        try {
            DecodeBmp(c.file);
            ADD_FAILURE() << c.label << ": no error";
        } catch (const Error& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.label;
        }
    }
}

}  // namespace
}  // namespace glyphwell
