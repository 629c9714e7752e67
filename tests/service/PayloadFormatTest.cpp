// The choice of the payload's format, the PNG and JPEG files it falls back to, and the
// request the press builds from them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "imaging/JpegFileWriter.h"
#include "imaging/PngFileWriter.h"
#include "service/RecognitionPayload.h"
#include "tests/support/BitmapFileWriter.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/RandomBytes.h"

namespace glyphwell {
namespace {

// The choice with made-up field lengths: the steps it asked, in order, and what it chose.
struct Asked {
    // Holds each step whose length was asked for, including those that turned out too long.
    std::vector<PayloadStep> steps;
    // Empty when no step fitted.
    std::optional<PayloadStep> chosen;
};

// Wraps the length function in a recorder, so a test sees both the choice and the path to it
// without encoding a picture.
Asked Choose(const std::function<std::size_t(const PayloadStep&)>& fieldLength) {
    Asked asked;
    asked.chosen = ChoosePayloadStep([&](const PayloadStep& step) {
        asked.steps.push_back(step);
        return fieldLength(step);
    });
    return asked;
}

// Steps are compared whole, quality included, so the formats other than JPEG must carry the same 0
// that ChoosePayloadStep gives them.
constexpr PayloadStep Bitmap{PayloadFormat::Bitmap, 0};
constexpr PayloadStep Png{PayloadFormat::Png, 0};
constexpr PayloadStep PngFiltered{PayloadFormat::PngFiltered, 0};
constexpr PayloadStep Jpeg(int quality) {
    return {PayloadFormat::Jpeg, quality};
}

TEST(PayloadChoiceTest, BitmapGoesUpToExactlyTheLimit) {
    // A field of exactly 4194304 still fits, and the recorded steps show that PNG is not even
    // tried once the bitmap does.
    const Asked exact = Choose([](const PayloadStep&) { return std::size_t{4194304}; });
    EXPECT_EQ(exact.chosen, Bitmap);
    EXPECT_EQ(exact.steps, std::vector<PayloadStep>{Bitmap});

    // One more byte rules the bitmap out, and the search stops at the next step that fits.
    const Asked over = Choose([](const PayloadStep& step) {
        return step.format == PayloadFormat::Bitmap ? std::size_t{4194305} : std::size_t{100};
    });
    EXPECT_EQ(over.chosen, Png);
    EXPECT_EQ(over.steps, (std::vector<PayloadStep>{Bitmap, Png}));
}

TEST(PayloadChoiceTest, JpegStepsDownFromNinetyToNoLowerThanSixty) {
    // Each quality's field shrinks with it; the first to fit is taken.
    const auto lengths = [](int fitsFrom) {
        // The returned function outlives the call that made it, so it has to capture fitsFrom by
        // value. Every format but JPEG is one over the limit; JPEG fits from the given quality
        // downwards. With 70, qualities 90 and 80 are refused and 70 is taken at exactly the
        // limit.
        return [fitsFrom](const PayloadStep& step) {
            if (step.format != PayloadFormat::Jpeg) {
                return ImageFieldLimit + 1;
            }
            return step.jpegQuality <= fitsFrom ? ImageFieldLimit : ImageFieldLimit + 1;
        };
    };
    const Asked ninety = Choose(lengths(90));
    EXPECT_EQ(ninety.chosen, Jpeg(90));
    const Asked seventy = Choose(lengths(70));
    EXPECT_EQ(seventy.chosen, Jpeg(70));
    EXPECT_EQ(seventy.steps,
              (std::vector<PayloadStep>{Bitmap, Png, PngFiltered, Jpeg(90), Jpeg(80), Jpeg(70)}));
    const Asked sixty = Choose(lengths(60));
    EXPECT_EQ(sixty.chosen, Jpeg(60));

    // Quality 50 would fit here, so an empty choice proves that the search ends at 60.
    const Asked none = Choose(lengths(50));
    EXPECT_FALSE(none.chosen);
    EXPECT_EQ(none.steps, (std::vector<PayloadStep>{Bitmap, Png, PngFiltered, Jpeg(90), Jpeg(80),
                                                    Jpeg(70), Jpeg(60)}));
}

PreviewBitmap WithAlpha(PreviewBitmap picture, std::uint8_t alpha) {
    // Alpha is the fourth byte of each pixel, so this suits 32-bit pictures only; their rows need
    // no padding, which keeps the step of four aligned. The picture is taken by value, and the
    // caller's copy stays as it was.
    for (std::size_t i = 3; i < picture.pixels.size(); i += 4) {
        picture.pixels[i] = alpha;
    }
    return picture;
}

// Copying by iterators keeps zero bytes, which a constructor from a C string would stop at.
std::string Bytes(const std::vector<std::uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Pillow opens the bitmap file and the PNG file on its own; says the PNG's mode and bit
// depth, whether both give the same colours, and the PNG's alpha bytes.
std::string PillowCompares(const PreviewBitmap& picture) {
    const std::string bitmap = Bytes(WriteBitmapFile(picture));
    const std::string png = Bytes(WritePngFile(picture));
    // The oracle takes a single input, so both files travel in it: the bitmap's length in decimal,
    // a space, the bitmap, then the PNG up to the end. The script cuts at the first space and
    // relies on the length, as the binary data may contain any byte.
    const std::string length = std::to_string(bitmap.size());
    // The answer always has two spaces; for a PNG without alpha it therefore ends in one, as in
    // "RGB same ".
    return oracle::RunPython(R"(
import io, sys
from PIL import Image
data = open(sys.argv[1], 'rb').read()
length, _, rest = data.partition(b' ')
bitmap = Image.open(io.BytesIO(rest[:int(length)]))
png = Image.open(io.BytesIO(rest[int(length):]))
png.load()
same = bitmap.convert('RGB').tobytes() == png.convert('RGB').tobytes()
alpha = png.getchannel('A').tobytes().hex() if png.mode == 'RGBA' else ''
open(sys.argv[2], 'w').write('%s %s %s' % (png.mode, 'same' if same else 'differ', alpha))
)",
                             length + " " + bitmap + png);
}

TEST(PngFileWriterTest, CarriesTheColoursOfTheBitmapFile) {
    struct Case {
        const char* name;
        PreviewBitmap picture;
        const char* expected;  // mode and comparison, alpha left out
        int bitDepth;
    };
    PreviewBitmap palette8 = test::NoisePicture(37, 11, 8, 3);
    // With three table entries, the noise must be reduced to indices 0 to 2 or it would point past
    // the table.
    palette8.colorTable = {{1, 2, 3, 0}, {200, 100, 50, 0}, {9, 9, 9, 0}};  // short table
    for (std::uint8_t& index : palette8.pixels) {
        index %= 3;
    }
    PreviewBitmap palette4 = test::NoisePicture(13, 7, 4, 4);
    // Sixteen entries cover every 4-bit index, and each has its own colour, from (0, 0, 255) in
    // field order for index 0 to (240, 0, 240) for index 15. A wrongly unpacked index therefore
    // shows up as a different colour.
    for (unsigned i = 0; i < 16; ++i) {
        palette4.colorTable.push_back(
            RgbQuad{static_cast<std::uint8_t>(i * 16), 0, static_cast<std::uint8_t>(255 - i), 0});
    }
    PreviewBitmap mono = test::NoisePicture(21, 5, 1, 5);  // no table: black and white
    PreviewBitmap fields16 = test::NoisePicture(19, 6, 16, 6);
    fields16.compression = CompressionBitfields;  // 5-6-5
    // The masks name three colour fields and no alpha, so the noise in the fourth byte must be
    // ignored and the PNG come out as RGB, whereas the same kind of noise without masks goes as
    // RGBA.
    PreviewBitmap fields32 = test::NoisePicture(9, 9, 32, 7);
    fields32.compression = CompressionBitfields;
    fields32.masks = {0xFF0000, 0xFF00, 0xFF};

    // An alpha channel that is 0xFF throughout and one that is 0 throughout both count as no
    // alpha, so both give plain RGB.
    const std::vector<Case> cases = {
        {"opaque 32-bit", WithAlpha(test::NoisePicture(31, 17, 32, 1), 0xFF), "RGB same ", 8},
        {"32-bit, alpha unused", WithAlpha(test::NoisePicture(31, 17, 32, 2), 0), "RGB same ", 8},
        {"24-bit", test::NoisePicture(33, 9, 24, 8), "RGB same ", 8},
        {"16-bit 5-5-5", test::NoisePicture(19, 6, 16, 9), "RGB same ", 8},
        {"16-bit 5-6-5", fields16, "RGB same ", 8},
        {"32-bit masks", fields32, "RGB same ", 8},
        {"8-bit palette", palette8, "P same ", 8},
        {"4-bit palette", palette4, "P same ", 4},
        {"1-bit", mono, "P same ", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PillowCompares(c.picture), c.expected);
        const std::vector<std::uint8_t> png = WritePngFile(c.picture);
        // The bit depth follows the 8-byte signature, the chunk's length and type, and the width
        // and height, four bytes each: 8 + 4 + 4 + 4 + 4 = 24. It is read directly because Pillow
        // reports mode P for every palette depth. The size check has to abort the test, or the
        // index could run past the end.
        ASSERT_GT(png.size(), 26u);
        EXPECT_EQ(png[24], c.bitDepth);  // IHDR bit depth
    }
}

TEST(PngFileWriterTest, RealAlphaGoesAsRgbaInStraightColours) {
    // The noise leaves varying values in the fourth byte, which makes this a picture with real
    // alpha. They are gathered in storage order, to be compared with the alpha channel Pillow
    // reads back.
    PreviewBitmap straight = test::NoisePicture(23, 14, 32, 10);
    std::string alpha;
    for (std::size_t i = 3; i < straight.pixels.size(); i += 4) {
        alpha += std::string(1, static_cast<char>(straight.pixels[i]));
    }
    const std::string hex = [&] {
        std::string text;
        for (const char c : alpha) {
            static constexpr char digits[] = "0123456789abcdef";
            // Where plain char is signed, a byte such as 0xE9 would be negative and index outside
            // the digits; the cast makes it 14 and 9, hence "e9".
            text += digits[static_cast<unsigned char>(c) >> 4];
            text += digits[static_cast<unsigned char>(c) & 15];
        }
        return text;
    }();
    EXPECT_EQ(PillowCompares(straight), "RGBA same " + hex);

    // Premultiplied pixels go with the straight colours the bitmap file carries.
    PreviewBitmap premultiplied = straight;
    // The flag and the scaled colours belong together: it tells the writers to undo the scaling.
    // Integer division loses detail, as 200 at alpha 100 becomes 78, which leads back to about
    // 199. The PNG is therefore compared with the bitmap file of this same picture and not with
    // the straight original; only the alpha text is shared.
    premultiplied.premultipliedAlpha = true;
    for (std::size_t i = 0; i < premultiplied.pixels.size(); i += 4) {
        for (std::size_t c = 0; c < 3; ++c) {
            premultiplied.pixels[i + c] = static_cast<std::uint8_t>(
                premultiplied.pixels[i + c] * premultiplied.pixels[i + 3] / 255);
        }
    }
    EXPECT_EQ(PillowCompares(premultiplied), "RGBA same " + hex);
}

TEST(PngFileWriterTest, EverySettingGivesTheSamePixels) {
    // Uniform alpha makes the picture go as RGB, so the settings are compared on three colour
    // channels.
    PreviewBitmap picture = WithAlpha(test::NoisePicture(64, 40, 32, 11), 0xFF);
    // Flat stretches among the noise, as on a screen.
    for (std::size_t i = 0; i < picture.pixels.size() / 2; ++i) {
        picture.pixels[i] = 0xFF;
    }
    // The first file is the reference. Five filters with five settings each follow, which makes 26
    // files in all.
    std::vector<std::string> files = {
        Bytes(WritePngFile(picture, {DeflateLibrary::Zlib, 6, 0, PngFilter::None}))};
    for (const PngFilter filter : {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Paeth,
                                   PngFilter::MinimumSum}) {
        for (const PngSettings settings : {PngSettings{DeflateLibrary::Libdeflate, 1, 0, filter},
                                           PngSettings{DeflateLibrary::Libdeflate, 6, 0, filter},
                                           PngSettings{DeflateLibrary::Zlib, 1, 3, filter},
                                           PngSettings{DeflateLibrary::Isal, 0, 0, filter},
                                           PngSettings{DeflateLibrary::Isal, 2, 0, filter}}) {
            files.push_back(Bytes(WritePngFile(picture, settings)));
        }
    }
    // Pillow reads each; every one gives the pixels of the first.
    std::string input;
    // One line of sizes comes first, and the files follow without separators; the script cuts them
    // apart by those sizes, so both loops must run in the same order.
    for (const std::string& file : files) {
        input += std::to_string(file.size()) + " ";
    }
    input += "\n";
    for (const std::string& file : files) {
        input += file;
    }
    // On failure the script names the positions that differ. Position n above 0 stands for filter
    // (n - 1) / 5 and setting (n - 1) % 5: 7 is the Sub filter with Libdeflate at 6.
    EXPECT_EQ(oracle::RunPython(R"(
import io, sys
from PIL import Image
data = open(sys.argv[1], 'rb').read()
head, _, rest = data.partition(b'\n')
pictures = []
for length in map(int, head.split()):
    pictures.append(Image.open(io.BytesIO(rest[:length])))
    rest = rest[length:]
first = pictures[0]
same = [p.mode == first.mode and p.tobytes() == first.tobytes() for p in pictures]
open(sys.argv[2], 'w').write(' '.join(str(i) for i, s in enumerate(same) if not s) or 'all')
)",
                                input),
              "all");
}

TEST(JpegFileWriterTest, PillowReadsItAndLowerQualityIsSmaller) {
    const PreviewBitmap picture = WithAlpha(test::NoisePicture(120, 80, 32, 12), 0xFF);
    const std::vector<std::uint8_t> high = WriteJpegFile(picture, 90);
    const std::vector<std::uint8_t> low = WriteJpegFile(picture, 60);
    EXPECT_LT(low.size(), high.size());
    EXPECT_EQ(oracle::RunPython(R"(
import io, sys
from PIL import Image
image = Image.open(sys.argv[1])
open(sys.argv[2], 'w').write('%s %s %dx%d' % (image.format, image.mode, *image.size))
)",
                                Bytes(high)),
              "JPEG RGB 120x80");
    // A picture without pixels yields no bytes at all, rather than a file with headers only.
    EXPECT_TRUE(WriteJpegFile(PreviewBitmap{}, 90).empty());
}

// Screen-like content: flat colours with lines of "text" (short dark runs).
PreviewBitmap ScreenLike(std::int32_t width, std::int32_t height) {
    PreviewBitmap picture = PreviewBitmap::White32(width, height);
    for (std::int32_t y = 0; y < height; ++y) {
        std::uint8_t* pixel = picture.Row(y);
        for (std::int32_t x = 0; x < width; ++x, pixel += 4) {
            // Integer division splits the picture into blocks of 300 by 200, and those whose
            // column and row numbers add up to a multiple of three are panels: x = 650, y = 250
            // gives 2 + 1 = 3.
            const bool panel = (x / 300 + y / 200) % 3 == 0;
            // Text fills twelve of every twenty rows and skips the first 21 columns of each block.
            // The remainder breaks it into short runs: in row 0, x = 22 gives 0 and is dark, x =
            // 23 gives 7 and is not, x = 24 gives 3 and is dark again.
            const bool glyph = y % 20 < 12 && (x * 7 + y * 3) % 11 < 4 && x % 300 > 20;
            const std::uint8_t shade = glyph ? 30 : panel ? 0xE8 : 0xFF;
            pixel[0] = shade;
            pixel[1] = shade;
            // Only this byte differs within a panel, 0xF0 against 0xE8, so the picture is not
            // purely grey.
            pixel[2] = panel && !glyph ? 0xF0 : shade;
        }
    }
    return picture;
}

TEST(RecognitionRequestFormatTest, LargeScreenGoesAsPngWithinTheLimit) {
    // The pixels alone take 1920 × 1080 × 4 = 8294400 bytes, about twice the limit even before
    // encoding, so the bitmap step has to fail.
    const PreviewBitmap screen = ScreenLike(1920, 1080);
    EXPECT_GT(ImageFieldLength(BuildBitmapRequestBody(screen)), ImageFieldLimit);
    const std::optional<RecognitionRequestBody> request = BuildRecognitionRequest(screen);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->step.format, PayloadFormat::Png);
    EXPECT_LE(ImageFieldLength(request->body), ImageFieldLimit);
    // The file is written again with the default settings and must give the same body, which ties
    // the reported step to the bytes really sent.
    const std::vector<std::uint8_t> png = WritePngFile(screen);
    EXPECT_EQ(request->body.View(),
              std::string(BuildFileRequestBody(png.data(), png.size()).View()));
    // Large enough to be compressed in parts: still one stream of exactly these pixels.
    EXPECT_EQ(PillowCompares(screen), "RGB same ");
}

TEST(RecognitionRequestFormatTest, NoiseFallsToJpegOrNothingNeverOverTheLimit) {
    // 1400 x 1000 noise: neither bitmap nor PNG fits; JPEG at some quality does.
    const PreviewBitmap noise = WithAlpha(test::NoisePicture(1400, 1000, 32, 13), 0xFF);
    const std::optional<RecognitionRequestBody> request = BuildRecognitionRequest(noise);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->step.format, PayloadFormat::Jpeg);
    EXPECT_LE(ImageFieldLength(request->body), ImageFieldLimit);
    // Encoding again at the reported quality must reproduce the body, so the step cannot name
    // another quality than the one used.
    const std::vector<std::uint8_t> jpeg = WriteJpegFile(noise, request->step.jpegQuality);
    EXPECT_EQ(request->body.View(),
              std::string(BuildFileRequestBody(jpeg.data(), jpeg.size()).View()));
    // The quality chosen must be the highest that fits: the one ten above it has to exceed the
    // limit. At 90 there is no higher step to compare with.
    if (request->step.jpegQuality < 90) {
        const std::vector<std::uint8_t> better =
            WriteJpegFile(noise, request->step.jpegQuality + 10);
        EXPECT_GT(ImageFieldLength(BuildFileRequestBody(better.data(), better.size())),
                  ImageFieldLimit);
    }

    // 4000 x 3000 noise fits in no format: nothing to send.
    const PreviewBitmap huge = WithAlpha(test::NoisePicture(4000, 3000, 32, 14), 0xFF);
    EXPECT_FALSE(BuildRecognitionRequest(huge));
}

TEST(RecognitionRequestFormatTest, FieldLengthCountsTheBodyAfterTheName) {
    // These bytes give "+/8A" in Base64, so the result shows both characters that the form
    // encoding must expand.
    const std::uint8_t bytes[] = {0xFB, 0xFF, 0x00};
    const PageBuffer body = BuildFileRequestBody(bytes, sizeof bytes);
    EXPECT_EQ(body.View(), "image=%2B%2F8A");
    // The length is taken after percent-encoding and without "image=": three characters each for
    // "+" and "/", plus two for "8A", make 8. The limit thus applies to the encoded text and not
    // to the file's size.
    EXPECT_EQ(ImageFieldLength(body), 8u);
}

}  // namespace
}  // namespace glyphwell
