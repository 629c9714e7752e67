// WebP and TIFF files of many kinds, each decoded and held pixel by pixel to what Pillow
// reads from the same file (make_pictures.py writes both), in the pixel format a PNG of
// the same kind would have; and the files that do not decode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/Errors.h"
#include "imaging/PictureFile.h"
#include "imaging/TiffDecoder.h"
#include "imaging/WebpDecoder.h"
#include "tests/imaging/decoders/TestPictures.h"
#include "tests/support/TestNames.h"

namespace glyphwell {
namespace {

using Decoder = PreviewBitmap (*)(std::span<const std::uint8_t>, std::uint64_t);

// A depth of 32 also stands for premultiplied alpha in the checks. At any other depth the alpha
// Pillow reports is left out of the comparison and every pixel must be opaque.
struct ReferenceCase {
    const char* file;
    Decoder decode;
    int bitsPerPixel;
    int tolerance;  // per channel: 16-bit samples and JPEG are rounded apart from Pillow
};

// GoogleTest finds this by argument-dependent lookup and prints the file name when a case fails;
// without it the parameter would be shown as raw bytes.
void PrintTo(const ReferenceCase& c, std::ostream* out) {
    *out << c.file;
}

// Pillow's straight R, G, B, A of every pixel.
struct Reference {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// Reads the text line "width height" and takes everything after the first newline as raw pixels.
// Only the first newline counts, because a pixel byte may also have the value 10. The file must
// hold that newline, since the pixels start one byte after it.
Reference ReadReference(const std::string& file) {
    const std::vector<std::uint8_t> bytes = test::PictureBytes(file + ".rgba");
    const auto lineEnd = std::find(bytes.begin(), bytes.end(), '\n');
    std::istringstream header(std::string(bytes.begin(), lineEnd));
    Reference reference;
    header >> reference.width >> reference.height;
    reference.rgba.assign(lineEnd + 1, bytes.end());
    return reference;
}

// Adding 127 before the division rounds to the nearest value: 200 at alpha 128 gives (25600 + 127)
// / 255 = 100. Alpha 255 returns the colour unchanged and alpha 0 gives 0, so opaque formats can
// go through the same formula.
int Premultiplied(int colour, int alpha) {
    return (colour * alpha + 127) / 255;
}

class DecodedLikePillow : public ::testing::TestWithParam<ReferenceCase> {};

TEST_P(DecodedLikePillow, EveryPixel) {
    const ReferenceCase& c = GetParam();
    const PreviewBitmap bitmap = c.decode(test::PictureBytes(c.file), MaxPicturePixels);
    const Reference reference = ReadReference(c.file);
    ASSERT_EQ(bitmap.width, reference.width);
    ASSERT_EQ(bitmap.height, reference.height);
    // These assertions end the test before the loop, which indexes the reference by the bitmap's
    // own width and height. A 37 × 23 picture needs 37 * 23 * 4 = 3404 bytes.
    ASSERT_EQ(reference.rgba.size(),
              static_cast<std::size_t>(reference.width) * reference.height * 4);
    EXPECT_EQ(bitmap.bitsPerPixel, c.bitsPerPixel);
    EXPECT_EQ(bitmap.premultipliedAlpha, c.bitsPerPixel == 32);
    EXPECT_EQ(bitmap.compression, CompressionRgb);
    EXPECT_EQ(bitmap.pixels.size(), bitmap.Stride() * static_cast<std::size_t>(bitmap.height));
    int worst = 0;
    int mismatches = 0;
    for (int y = 0; y < bitmap.height; ++y) {
        for (int x = 0; x < bitmap.width; ++x) {
            const std::uint8_t* expected =
                reference.rgba.data() + (static_cast<std::size_t>(y) * bitmap.width + x) * 4;
            // ColorAt reports alpha 255 for every depth below 32, so the expected value must do
            // the same; the colours then stay straight.
            const int alpha = c.bitsPerPixel == 32 ? expected[3] : 255;
            const test::Rgba want{Premultiplied(expected[0], alpha),
                                  Premultiplied(expected[1], alpha),
                                  Premultiplied(expected[2], alpha), alpha};
            const test::Rgba got = test::ColorAt(bitmap, x, y);
            const int off =
                std::max({std::abs(got.red - want.red), std::abs(got.green - want.green),
                          std::abs(got.blue - want.blue), std::abs(got.alpha - want.alpha)});
            worst = std::max(worst, off);
            // The counter rises only for pixels beyond the tolerance, and just the first three are
            // reported, so a wholly wrong picture does not flood the log. The worst difference is
            // still gathered over all pixels and checked after the loop.
            if (off > c.tolerance && ++mismatches <= 3) {
                ADD_FAILURE() << "at " << x << ", " << y << ": " << got << " instead of " << want;
            }
        }
    }
    EXPECT_LE(worst, c.tolerance);
}

// Tolerance 1 is given to the 16-bit, JPEG-compressed and CMYK TIFFs; all other rows must match
// exactly. Two-bit palettes are expected at 4 bits per pixel, and 8-bit grey at 24, as for the
// PNGs of those kinds.
const ReferenceCase ReferenceCases[] = {
    // WebP: straight colours from libwebp, premultiplied as a PNG's are.
    {"lossless.webp", DecodeWebp, 24, 0},
    {"lossless-alpha.webp", DecodeWebp, 32, 0},
    {"lossy.webp", DecodeWebp, 24, 0},
    {"lossy-alpha.webp", DecodeWebp, 32, 0},
    {"animated.webp", DecodeWebp, 32, 0},  // the first frame
    // TIFF: compressions, depths, colour models, layouts.
    {"rgb8.tif", DecodeTiff, 24, 0},
    {"rgb8-tiff_lzw.tif", DecodeTiff, 24, 0},
    {"rgb8-tiff_adobe_deflate.tif", DecodeTiff, 24, 0},
    {"rgb8-packbits.tif", DecodeTiff, 24, 0},
    {"rgb8-jpeg.tif", DecodeTiff, 24, 1},
    {"rgba8.tif", DecodeTiff, 32, 0},
    {"grey8.tif", DecodeTiff, 24, 0},
    {"grey16.tif", DecodeTiff, 24, 1},
    {"rgb16.tif", DecodeTiff, 24, 1},
    {"mono1.tif", DecodeTiff, 1, 0},
    {"mono1-group4.tif", DecodeTiff, 1, 0},
    {"mono1-miniswhite.tif", DecodeTiff, 1, 0},
    {"palette8.tif", DecodeTiff, 8, 0},
    {"palette4.tif", DecodeTiff, 4, 0},
    {"palette2.tif", DecodeTiff, 4, 0},
    {"tiled.tif", DecodeTiff, 24, 0},
    {"tiled-palette.tif", DecodeTiff, 4, 0},
    {"planar.tif", DecodeTiff, 24, 0},  // each colour in a plane of its own
    {"cmyk.tif", DecodeTiff, 24, 1},
    {"multipage.tif", DecodeTiff, 24, 0},  // the first page
    {"bottom-up.tif", DecodeTiff, 24, 0},  // shown as its orientation tag says
};

// File names contain dots and hyphens, which GoogleTest does not accept in test names, so they are
// converted first.
INSTANTIATE_TEST_SUITE_P(Files, DecodedLikePillow, ::testing::ValuesIn(ReferenceCases),
                         [](const ::testing::TestParamInfo<ReferenceCase>& param) {
                             return testing::TestNameOf(param.param.file);
                         });

TEST(WebpTiffPalettes, KeepTheirIndicesAndTables) {
    // A palette TIFF keeps its table whole, as a palette PNG does; a 1-bit one the pair of
    // its photometric order.
    EXPECT_EQ(DecodeTiff(test::PictureBytes("palette8.tif")).colorTable.size(), 256u);
    // Two to the power of the sample depth: 4 bits give 16 entries, 8 bits give 256.
    EXPECT_EQ(DecodeTiff(test::PictureBytes("palette4.tif")).colorTable.size(), 16u);
    const PreviewBitmap whiteIsZero = DecodeTiff(test::PictureBytes("mono1-miniswhite.tif"));
    ASSERT_EQ(whiteIsZero.colorTable.size(), 2u);
    // Index 0 is white here, so the photometric order is carried by the table. The size assertion
    // above must come first, as it guards both lookups.
    EXPECT_EQ(whiteIsZero.colorTable[0], (RgbQuad{255, 255, 255, 0}));
    EXPECT_EQ(whiteIsZero.colorTable[1], (RgbQuad{0, 0, 0, 0}));
}

// Returns the message of the refusal, or a marker that equals none of the expected messages, so a
// decode that wrongly succeeds fails the comparison. Exceptions not derived from Error pass
// through and fail the test.
std::string DecodeError(Decoder decode, std::span<const std::uint8_t> bytes,
                        std::uint64_t maxPixels = MaxPicturePixels) {
    try {
        decode(bytes, maxPixels);
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

TEST(WebpTiffFailures, SayWhatIsWrongInTheUsersWords) {
    // Twelve bytes, as long as the RIFF header that opens a WebP file, but with neither format's
    // signature.
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o', ' ',
                                            'w', 'o', 'r', 'l', 'd', '!'};
    const struct {
        const char* label;
        Decoder decode;
        std::vector<std::uint8_t> bytes;
        std::string message;
    } cases[] = {
        {"webp of text", DecodeWebp, text, "不是 WebP 图片文件"},
        {"tiff of text", DecodeTiff, text, "不是 TIFF 图片文件"},
        {"webp of a png", DecodeWebp, test::PictureBytes("rgb8.png"),
         "不是 WebP 图片文件，而是 PNG 图片，请把扩展名改为与内容一致"},
        {"tiff empty", DecodeTiff, {}, "图片文件是空的"},
        {"webp cut", DecodeWebp, test::PictureBytes("truncated.webp"),
         "图片文件不完整（WebP 数据在文件结束前中断），可能没有下载或复制完"},
        {"webp broken", DecodeWebp, test::PictureBytes("damaged.webp"),
         "WebP 图片文件已损坏，无法读取"},
        {"tiff of floating-point samples", DecodeTiff, test::PictureBytes("float32.tif"),
         "不支持这种 TIFF 图片（颜色格式或每个样本的位数无法转换为 RGB）"},
        {"tiff cut", DecodeTiff, test::PictureBytes("truncated.tif"),
         "图片文件不完整（TIFF 数据在文件结束前中断），可能没有下载或复制完"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeError(c.decode, c.bytes), c.message) << c.label;
    }
}

TEST(WebpTiffFailures, PixelLimitHoldsForBoth) {
    // The limit is inclusive and counts pixels: 37 * 23 = 851 is accepted and 850 is refused. The
    // text names 850, so it must change together with the picture size or the limit passed below.
    const std::string tooLarge = "图片太大（37 × 23 像素），最多可打开 850 像素、每边 1000000 像素";
    for (const char* file : {"lossless.webp", "animated.webp", "rgb8.tif", "palette8.tif"}) {
        const std::vector<std::uint8_t> bytes = test::PictureBytes(file);
        const Decoder decode = std::string_view(file).ends_with(".webp") ? DecodeWebp : DecodeTiff;
        EXPECT_EQ(decode(bytes, 37 * 23).width, 37) << file;
        EXPECT_EQ(DecodeError(decode, bytes, 37 * 23 - 1), tooLarge) << file;
    }
}

TEST(PictureFileByContent, ReadsEveryFormatWhateverItsName) {
    for (const char* file :
         {"rgb.jpg", "rgb8.png", "full.gif", "rgb24.bmp", "lossy.webp", "cmyk.tif", "tiled.tif"}) {
        // Loading and recognising are checked on the same files, so that the two cannot disagree
        // about a supported format.
        EXPECT_GT(LoadPictureFileByContent(test::PicturePath(file)).width, 0) << file;
        EXPECT_TRUE(LooksLikePictureFile(test::PicturePath(file))) << file;
    }
    // Each of these must give false, not an exception, which would fail the test.
    EXPECT_FALSE(LooksLikePictureFile(test::PicturePath("empty.bin")));
    EXPECT_FALSE(LooksLikePictureFile(test::PicturePath("lossy.webp.rgba")));
    EXPECT_FALSE(LooksLikePictureFile(test::PicturePath("")));  // the folder
}

TEST(PictureFileByContent, RefusesWhatIsNoPictureNamingTheFile) {
    const std::filesystem::path reference = test::PicturePath("lossy.webp.rgba");
    try {
        LoadPictureFileByContent(reference);
        // Without this the test would pass when loading succeeds, since the message is compared
        // only in the handler.
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "无法打开图片“" + reference.string() +
                      "”：不是图片文件（可以打开 JPEG、PNG、GIF、BMP、WebP 和 TIFF 图片）");
    }
}

}  // namespace
}  // namespace glyphwell
