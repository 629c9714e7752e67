/*
 * Checks the BMP files made by WriteBitmapFile in two ways: header fields and padding are read
 * straight from the bytes, and the pixels are decoded by Pillow as an independent reader. Helpers
 * build PreviewBitmaps in each pixel format from top-down data, and WriterCases pairs them with
 * the values expected in the file. One parameterised test runs over those cases; the single tests
 * after it cover row order, unchanged input, empty pictures and refusals.
 */
#include "tests/support/BitmapFileWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/PythonOracle.h"

namespace glyphwell {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes, lowest first: 36 04 00 00 gives 0x436, or 1078. The last byte is cast before
// the shift because a value of 0x80 or more, promoted to int, would run into the sign bit. at()
// throws when the file is too short.
std::uint32_t U32(const Bytes& b, std::size_t at) {
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
           (static_cast<std::uint32_t>(b.at(at + 3)) << 24);
}
std::uint16_t U16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b.at(at) | (b.at(at + 1) << 8));
}

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    // Needed for comparing whole pixel vectors in one EXPECT_EQ.
    friend bool operator==(const Rgb&, const Rgb&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgb& c) {
        // The int conversions matter: a stream prints a std::uint8_t as a character.
        return out << '(' << int{c.r} << ',' << int{c.g} << ',' << int{c.b} << ')';
    }
};

// Size and top-down RGB pixels of a file image, as Pillow reads it.
struct Decoded {
    int width = 0;
    int height = 0;
    std::vector<Rgb> pixels;
};

// The script answers with a text line "width height" followed by raw RGB bytes. Only the first
// newline separates the two, as a pixel byte may also have the value of a newline.
Decoded DecodeWithPillow(const Bytes& file) {
    static constexpr char script[] = R"(
import sys
from PIL import Image
im = Image.open(sys.argv[1])
im.load()
assert im.format == 'BMP', im.format
rgb = im.convert('RGB').tobytes()
open(sys.argv[2], 'wb').write(b'%d %d\n' % im.size + rgb)
)";
    const std::string out = oracle::RunPython(script, std::string(file.begin(), file.end()));
    Decoded decoded;
    std::istringstream head(out.substr(0, out.find('\n')));
    head >> decoded.width >> decoded.height;
    const std::string rgb = out.substr(out.find('\n') + 1);
    // The i + 2 bound ends the loop before an incomplete group of three.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        decoded.pixels.push_back({static_cast<std::uint8_t>(rgb[i]),
                                  static_cast<std::uint8_t>(rgb[i + 1]),
                                  static_cast<std::uint8_t>(rgb[i + 2])});
    }
    return decoded;
}

// A bitmap whose row padding holds junk, so that the writer has to clear it itself.
PreviewBitmap Blank(std::uint16_t bits, int width, int height) {
    PreviewBitmap bitmap;
    bitmap.width = width;
    bitmap.height = height;
    bitmap.bitsPerPixel = bits;
    // Fills whole rows, padding included; the builders below then overwrite only the bytes that
    // pixels use.
    bitmap.pixels.assign(bitmap.Stride() * height, 0xAB);
    return bitmap;
}

// Palette indices (top-down, row by row) packed most significant bits first.
PreviewBitmap Indexed(std::uint16_t bits, int width, int height, std::vector<RgbQuad> table,
                      const std::vector<int>& indices) {
    PreviewBitmap bitmap = Blank(bits, width, height);
    bitmap.colorTable = std::move(table);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.Row(y);
        // Bytes holding pixels, rounded up: 9 pixels of 1 bit need (9 + 7) / 8 = 2.
        const int used = (width * bits + 7) / 8;
        // Only the used bytes are cleared, because the indices are merged in with OR; the padding
        // keeps its junk.
        std::fill(row, row + used, 0);
        for (int x = 0; x < width; ++x) {
            const int bit = x * bits;
            // The shift puts the first pixel in the high bits. With 4 bits, x = 1 starts at bit 4
            // of byte 0 and is shifted by 8 - 4 - 4 = 0, into the low half. With 1 bit, x = 8 goes
            // to byte 1, shifted by 7.
            row[bit / 8] |=
                static_cast<std::uint8_t>(indices[y * width + x] << (8 - bits - bit % 8));
        }
    }
    return bitmap;
}

// Pixels given in bitmap byte order, pixelBytes per pixel, top-down.
PreviewBitmap Packed(std::uint16_t bits, int width, int height, const Bytes& pixels) {
    PreviewBitmap bitmap = Blank(bits, width, height);
    // No rounding up is needed, since the depths used here are whole bytes.
    const std::size_t used = static_cast<std::size_t>(width) * bits / 8;
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels.begin() + y * used, used, bitmap.Row(y));
    }
    return bitmap;
}

// Builds a 16-bit bitmap from words, splitting each into low byte and high byte as the file stores
// them. Empty braces for masks give three zeros, which stands for masks not set.
PreviewBitmap Words16(int width, int height, std::uint32_t compression,
                      std::array<std::uint32_t, 3> masks, const std::vector<std::uint16_t>& words) {
    Bytes bytes;
    for (const std::uint16_t w : words) {
        bytes.push_back(static_cast<std::uint8_t>(w));
        bytes.push_back(static_cast<std::uint8_t>(w >> 8));
    }
    PreviewBitmap bitmap = Packed(16, width, height, bytes);
    bitmap.compression = compression;
    bitmap.masks = masks;
    return bitmap;
}

// How a reader widens a 5- or 6-bit channel (Pillow truncates).
std::uint8_t Widen(unsigned value, unsigned max) {
    // The division rounds down: 16 of 31 gives 4080 / 31 = 131, and 32 of 63 gives 8160 / 63 =
    // 129.
    return static_cast<std::uint8_t>(value * 255 / max);
}

// One input bitmap and what its file must contain. The offset has to equal 54 plus 4 bytes for
// each mask and table entry, which the test checks by walking through them.
struct WriterCase {
    std::string name;
    PreviewBitmap bitmap;
    std::uint32_t offBits = 0;
    std::uint32_t compression = CompressionRgb;
    std::vector<std::uint32_t> masks;  // as written; empty when none are
    std::vector<RgbQuad> table;        // as written
    std::vector<Rgb> pixels;           // what a reader sees, top-down
};

// GoogleTest finds this by argument lookup and prints the case name instead of dumping the
// object's bytes.
void PrintTo(const WriterCase& c, std::ostream* out) {
    *out << c.name;
}

// Builds the table of cases, grouped by depth. Expected pixels are worked out next to the input
// from the same source values, so a change to the input pattern changes both.
std::vector<WriterCase> WriterCases() {
    std::vector<WriterCase> cases;
    const RgbQuad black{0, 0, 0, 0};
    const RgbQuad white{255, 255, 255, 0};

    {  // 9 pixels of 1 bit take 2 bytes, padded to 4
        std::vector<int> indices;
        std::vector<Rgb> pixels;
        for (int i = 0; i < 27; ++i) {
            // The pattern comes in runs of three: 000111000 in the first row, its inverse in the
            // second, then the first again. In the middle row the ninth pixel, alone in the second
            // byte, is set.
            indices.push_back((i * 7 / 3) % 2);
            pixels.push_back(indices.back() ? Rgb{255, 255, 255} : Rgb{0, 0, 0});
        }
        cases.push_back({"OneBitBlackWhite",
                         Indexed(1, 9, 3, {black, white}, indices),
                         62,
                         CompressionRgb,
                         {},
                         {black, white},
                         pixels});
        // Same pixels but an empty colour table: the file must still carry two entries, so its
        // pixel data also starts at 54 + 2 * 4 = 62.
        cases.push_back({"OneBitWithoutTableGetsBlackWhite",
                         Indexed(1, 9, 3, {}, indices),
                         62,
                         CompressionRgb,
                         {},
                         {black, white},
                         pixels});
    }
    {  // six colours; the reserved byte of each entry is written as 0
        std::vector<RgbQuad> table;
        std::vector<RgbQuad> written;
        for (std::uint8_t i = 0; i < 6; ++i) {
            table.push_back({static_cast<std::uint8_t>(40 * i),
                             static_cast<std::uint8_t>(200 - 30 * i),
                             static_cast<std::uint8_t>(17 * i + 5), 0x77});
            // The input has 0x77 in the reserved byte, so a writer that copied entries unchanged
            // would fail here.
            written.push_back({table.back().blue, table.back().green, table.back().red, 0});
        }
        std::vector<int> indices;
        std::vector<Rgb> pixels;
        for (int i = 0; i < 20; ++i) {
            // Adding i / 5, the row number, shifts the pattern from row to row: the first row is 0
            // 5 4 3 2, the second 2 1 0 5 4.
            indices.push_back((i * 5 + i / 5) % 6);
            const RgbQuad& q = table[indices.back()];
            pixels.push_back({q.red, q.green, q.blue});
        }
        // Only the six given entries are written, not the 16 that 4 bits could address. Five
        // pixels fill two and a half bytes, so half a byte is left over before the padding.
        cases.push_back({"FourBitSixColours",
                         Indexed(4, 5, 4, table, indices),
                         54 + 6 * 4,
                         CompressionRgb,
                         {},
                         written,
                         pixels});
    }
    {
        std::vector<RgbQuad> table;
        for (int i = 0; i < 256; ++i) {
            // The cast wraps the third value at 256: entry 37 gets 259 - 256 = 3.
            table.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 7), 0});
        }
        std::vector<int> indices;
        std::vector<Rgb> pixels;
        for (int i = 0; i < 21; ++i) {
            // As 37 is odd, the 21 indices are all different, so a mixed-up pixel shows as a wrong
            // colour.
            indices.push_back((i * 37 + 11) % 256);
            const RgbQuad& q = table[indices.back()];
            pixels.push_back({q.red, q.green, q.blue});
        }
        cases.push_back({"EightBitFullTable",
                         Indexed(8, 7, 3, table, indices),
                         1078,
                         CompressionRgb,
                         {},
                         table,
                         pixels});
    }
    {  // 3 pixels of 16 bits take 6 bytes, padded to 8
        // Red and blue run from 0 to 31 and green from 0 to 63. The list has each channel alone at
        // full strength, mixed values and white.
        const std::vector<std::array<unsigned, 3>> channels = {
            {31, 0, 0}, {0, 63, 0}, {0, 0, 31}, {16, 32, 8}, {1, 2, 3}, {31, 63, 31}};
        std::vector<std::uint16_t> words565;
        std::vector<std::uint16_t> words555;
        std::vector<Rgb> pixels565;
        std::vector<Rgb> pixels555;
        for (const auto& [r, g, b] : channels) {
            // Five bits of red, six of green, five of blue: {16, 32, 8} becomes 0x8408.
            words565.push_back(static_cast<std::uint16_t>(r << 11 | g << 5 | b));
            pixels565.push_back({Widen(r, 31), Widen(g, 63), Widen(b, 31)});
            // Green loses its lowest bit to fit in five: {16, 32, 8} becomes 0x4208, and its green
            // is expected as 16 of 31.
            words555.push_back(static_cast<std::uint16_t>(r << 10 | (g >> 1) << 5 | b));
            pixels555.push_back({Widen(r, 31), Widen(g >> 1, 31), Widen(b, 31)});
        }
        // The bitmap's own masks are zero, so the writer has to supply the 5-6-5 ones. Three masks
        // move the pixel data to 54 + 12 = 66.
        cases.push_back({"SixteenBitDefaultMasks",
                         Words16(3, 2, CompressionBitfields, {}, words565),
                         66,
                         CompressionBitfields,
                         {0xF800, 0x07E0, 0x001F},
                         {},
                         pixels565});
        cases.push_back({"SixteenBitOwnMasks",
                         Words16(3, 2, CompressionBitfields, {0x7C00, 0x03E0, 0x001F}, words555),
                         66,
                         CompressionBitfields,
                         {0x7C00, 0x03E0, 0x001F},
                         {},
                         pixels555});
        // Without bitfields no masks are written, and a reader takes 16-bit pixels as 5-5-5.
        cases.push_back({"SixteenBitRgb",
                         Words16(3, 2, CompressionRgb, {}, words555),
                         54,
                         CompressionRgb,
                         {},
                         {},
                         pixels555});
    }
    {  // one 24-bit pixel takes 3 bytes, padded to 4
        const Bytes bgr = {1, 2, 3, 40, 50, 60, 200, 100, 0};
        cases.push_back({"TwentyFourBitOnePixelWide",
                         Packed(24, 1, 3, bgr),
                         54,
                         CompressionRgb,
                         {},
                         {},
                         {{3, 2, 1}, {60, 50, 40}, {0, 100, 200}}});
        // The same nine bytes now form one row of three pixels, padded to 12. The palette is not
        // needed to read 24-bit pixels, but it must still be written and counted in the offset.
        PreviewBitmap withPalette = Packed(24, 3, 1, bgr);
        const std::vector<RgbQuad> palette = {{9, 8, 7, 0}, {6, 5, 4, 0}, {3, 2, 1, 0}};
        withPalette.colorTable = palette;
        cases.push_back({"TwentyFourBitCarryingPalette",
                         withPalette,
                         54 + 12,
                         CompressionRgb,
                         {},
                         palette,
                         {{3, 2, 1}, {60, 50, 40}, {0, 100, 200}}});
    }
    {
        // The fourth byte varies from pixel to pixel, including 0 and 255, and must not influence
        // the colours a reader sees.
        const Bytes bgra = {10, 20, 30, 0, 40,  50,  60,  255, 70, 80, 90, 128,
                            0,  0,  0,  1, 255, 255, 255, 2,   1,  2,  3,  77};
        const std::vector<Rgb> pixels = {{30, 20, 10}, {60, 50, 40},    {90, 80, 70},
                                         {0, 0, 0},    {255, 255, 255}, {3, 2, 1}};
        cases.push_back(
            {"ThirtyTwoBitPlain", Packed(32, 3, 2, bgra), 54, CompressionRgb, {}, {}, pixels});
        // Again no masks are set; here the expected defaults are one byte each for red, green and
        // blue.
        PreviewBitmap bitfields = Packed(32, 3, 2, bgra);
        bitfields.compression = CompressionBitfields;
        cases.push_back({"ThirtyTwoBitDefaultMasks",
                         bitfields,
                         66,
                         CompressionBitfields,
                         {0xFF0000, 0xFF00, 0xFF},
                         {},
                         pixels});
    }
    {  // straight colour = c * 255 / a rounded; a = 0 gives 0; a colour above its alpha gives 255
        // In the third pixel, with alpha 128, blue 64 gives 127.5, rounded to 128, green 32 gives
        // 63.75, rounded to 64, and red 128 gives 255. In the fifth, blue 200 lies above alpha 10
        // and is capped at 255.
        const Bytes bgra = {10, 20, 30, 0, 1,   2, 3, 255, 64,  32, 128, 128,
                            1,  2,  3,  3, 200, 5, 0, 10,  100, 50, 25,  200};
        PreviewBitmap premultiplied = Packed(32, 3, 2, bgra);
        premultiplied.premultipliedAlpha = true;
        cases.push_back(
            {"ThirtyTwoBitPremultiplied",
             premultiplied,
             54,
             CompressionRgb,
             {},
             {},
             {{0, 0, 0}, {3, 2, 1}, {255, 64, 128}, {255, 170, 85}, {0, 128, 255}, {32, 64, 128}}});
    }
    return cases;
}

class WriterCaseTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(WriterCaseTest, HeadersAndPixelsAsAReaderSeesThem) {
    const WriterCase& c = GetParam();
    const PreviewBitmap& bitmap = c.bitmap;
    const Bytes file = WriteBitmapFile(bitmap);
    const std::size_t rowSize = bitmap.Stride();
    const std::size_t imageSize = rowSize * bitmap.height;

    // Must stop the test on failure, because the checks below index the file directly.
    ASSERT_EQ(file.size(), c.offBits + imageSize);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(U32(file, 2), file.size());  // bfSize
    EXPECT_EQ(U32(file, 6), 0u);           // both reserved words
    EXPECT_EQ(U32(file, 10), c.offBits);
    EXPECT_EQ(U32(file, 14), 40u);
    EXPECT_EQ(U32(file, 18), static_cast<std::uint32_t>(bitmap.width));
    // A positive height tells readers that the rows are stored bottom-up.
    EXPECT_EQ(U32(file, 22), static_cast<std::uint32_t>(bitmap.height));
    EXPECT_EQ(U16(file, 26), 1);
    EXPECT_EQ(U16(file, 28), bitmap.bitsPerPixel);
    EXPECT_EQ(U32(file, 30), c.compression);
    EXPECT_EQ(U32(file, 34), imageSize);
    EXPECT_EQ(U32(file, 38), 0u);
    EXPECT_EQ(U32(file, 42), 0u);
    EXPECT_EQ(U32(file, 46), c.table.size());  // biClrUsed
    EXPECT_EQ(U32(file, 50), 0u);

    // The 14-byte file header and the 40-byte info header end here. Masks come first, then the
    // colour table, and the walk must finish exactly at the pixel offset, so no gap can go
    // unnoticed.
    std::size_t at = 54;
    for (const std::uint32_t mask : c.masks) {
        EXPECT_EQ(U32(file, at), mask) << "mask at " << at;
        at += 4;
    }
    for (const RgbQuad& entry : c.table) {
        EXPECT_EQ((RgbQuad{file[at], file[at + 1], file[at + 2], file[at + 3]}), entry)
            << "table entry at " << at;
        at += 4;
    }
    EXPECT_EQ(at, c.offBits);

    // With 9 pixels of 1 bit, 2 bytes of each 4-byte row are used and the other 2 must be zero,
    // although Blank filled them with 0xAB.
    const std::size_t used = (static_cast<std::size_t>(bitmap.width) * bitmap.bitsPerPixel + 7) / 8;
    for (std::size_t row = 0; row < static_cast<std::size_t>(bitmap.height); ++row) {
        for (std::size_t i = used; i < rowSize; ++i) {
            EXPECT_EQ(file[c.offBits + row * rowSize + i], 0) << "padding of file row " << row;
        }
    }

    const Decoded decoded = DecodeWithPillow(file);
    EXPECT_EQ(decoded.width, bitmap.width);
    EXPECT_EQ(decoded.height, bitmap.height);
    EXPECT_EQ(decoded.pixels, c.pixels);
}

// The case name becomes part of the test name, so it has to be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Formats, WriterCaseTest, ::testing::ValuesIn(WriterCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

TEST(BitmapFileWriterTest, PremultipliedPictureKeepsItsPixelsAndAlpha) {
    const Bytes bgra = {64, 32, 128, 128, 10, 20, 30, 0, 1, 2, 3, 3};
    PreviewBitmap picture = Packed(32, 3, 1, bgra);
    picture.premultipliedAlpha = true;
    // A full copy taken before writing, to compare with afterwards.
    const PreviewBitmap before = picture;

    const Bytes first = WriteBitmapFile(picture);
    // The second write would expose a conversion done in place: blue 64 with alpha 128 becomes
    // 128, and converted again it would become 255.
    const Bytes second = WriteBitmapFile(picture);

    EXPECT_EQ(first, second);
    EXPECT_EQ(picture.pixels, before.pixels);
    ASSERT_EQ(first.size(), 54u + 12u);
    // The alpha bytes 128, 0 and 3 stay as they were; only the colours are divided by them.
    EXPECT_EQ(Bytes(first.begin() + 54, first.end()),
              (Bytes{128, 64, 255, 128, 0, 0, 0, 0, 85, 170, 255, 3}));
}

TEST(BitmapFileWriterTest, PastedSectionKeepsResolutionAndImportantColours) {
    PreviewBitmap picture = PreviewBitmap::White32(2, 2);
    // The two resolutions differ so that swapping them would be noticed.
    picture.xPelsPerMeter = 2835;
    picture.yPelsPerMeter = 3780;
    picture.importantColors = 7;
    const Bytes file = WriteBitmapFile(picture);
    EXPECT_EQ(U32(file, 38), 2835u);
    EXPECT_EQ(U32(file, 42), 3780u);
    EXPECT_EQ(U32(file, 50), 7u);
}

TEST(BitmapFileWriterTest, BottomRowComesFirst) {
    // Two rows of one 4-byte pixel need no padding, so the file's last eight bytes show the row
    // order alone.
    const PreviewBitmap picture = Packed(32, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    const Bytes file = WriteBitmapFile(picture);
    EXPECT_EQ(Bytes(file.begin() + 54, file.end()), (Bytes{5, 6, 7, 8, 1, 2, 3, 4}));
}

TEST(BitmapFileWriterTest, EmptyPictureWritesNothing) {
    PreviewBitmap noPixels;
    noPixels.width = 4;
    noPixels.height = 4;
    PreviewBitmap noWidth = PreviewBitmap::White32(0, 3);
    // Gives the picture pixel bytes despite its zero width, so the width alone has to make the
    // result empty.
    noWidth.pixels.assign(16, 0);
    const PreviewBitmap noHeight = PreviewBitmap::White32(3, 0);
    // Covers a default bitmap, a size without pixels, pixels without a width, and a height of
    // zero; each gives an empty result, not an exception.
    for (const PreviewBitmap& picture : {PreviewBitmap{}, noPixels, noWidth, noHeight}) {
        EXPECT_TRUE(WriteBitmapFile(picture).empty());
    }
}

TEST(BitmapFileWriterTest, RefusesWhatItCannotWrite) {
    PreviewBitmap twoBits = PreviewBitmap::White32(2, 2);
    // The 16 bytes of pixels are more than two 2-bit rows need, so it is the depth that gets
    // refused.
    twoBits.bitsPerPixel = 2;
    EXPECT_THROW(WriteBitmapFile(twoBits), std::invalid_argument);

    PreviewBitmap short32 = PreviewBitmap::White32(2, 2);
    // Leaves 15 of the 16 bytes; one missing byte is enough for the writer to refuse.
    short32.pixels.pop_back();
    EXPECT_THROW(WriteBitmapFile(short32), std::invalid_argument);
}

}  // namespace
}  // namespace glyphwell
