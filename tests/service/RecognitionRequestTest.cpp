/*
 * Checks the recognition request body by comparison: the encoders that go straight from bytes to
 * escaped form text must give, character for character, what base64 encoding followed by form
 * encoding gives. The tests climb from one line encoder, through the feeder that cuts a stream
 * into 57-byte lines, to whole pictures, so the first failing group points at the layer that
 * broke. Inputs come from fixed seeds, which makes a failure repeatable. The last test covers the
 * page buffer that the bodies are returned in.
 */
#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "common/Base64Layout.h"
#include "common/HugePagesBuffer.h"
#include "imaging/Base64Avx2.h"
#include "imaging/Base64LineFeeder.h"
#include "service/RecognitionPayload.h"
#include "service/RecognitionPayloadLines.h"
#include "tests/support/Base64.h"
#include "tests/support/Base64Lines.h"
#include "tests/support/BitmapFileWriter.h"
#include "tests/support/ImagePayload.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/RecognitionBody.h"

namespace glyphwell {
namespace {

using test::RandomBytes;

// Bytes whose base64 is rich in "+" and "/": runs of 0xFF ("////") and of FB EF BE ("++++"),
// mixed with noise, so every pattern of escaped characters in a group of eight turns up.
std::vector<std::uint8_t> EscapeRichBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(count);
    static constexpr std::uint8_t plus[3] = {0xFB, 0xEF, 0xBE};
    for (std::size_t i = 0; i < count; ++i) {
        switch (random() % 3) {
            case 0:
                bytes[i] = 0xFF;
                break;
            case 1:
                // The byte is picked by position, not by draw, because "+" needs the right place
                // in a group of three: FB EF BE splits into four sixes of bits, each 62. Shifted
                // by one byte the same values would give other characters. As 57 is a multiple of
                // 3, the phase also holds from line to line.
                bytes[i] = plus[i % 3];
                break;
            default:
                bytes[i] = static_cast<std::uint8_t>(random());
                break;
        }
    }
    return bytes;
}

// Both line encoders of the body against the payload encoder and the form encoder.
void ExpectLinesMatch(payload::LineEncoder encode, const std::vector<std::uint8_t>& data) {
    // A line is 57 bytes, which is 76 base64 characters without padding. Bytes beyond the last
    // whole line are left out on both sides of the comparison, so callers pass multiples of 57.
    const std::size_t lines = data.size() / 57;
    // The escaped length depends on the data, so the buffer gets the upper limit for each line,
    // and the end pointer the encoder returns decides how much of it is text.
    std::string body(payload::MaxLineBody * lines + payload::BodySlack, '\0');
    const char* end = encode(data.data(), lines, body.data());
    body.resize(static_cast<std::size_t>(end - body.data()));
    const std::string expected = EncodeBase64Ansi(data.data(), lines * 57);
    // The line encoders write only the form value; the field name has to be put in front before
    // the two bodies can be compared.
    EXPECT_EQ("image=" + body, BuildRecognitionBody(expected));
}

TEST(RecognitionLinesTest, TableEncoderMatchesTheSeparateEncoders) {
    for (unsigned seed = 0; seed < 4; ++seed) {
        ExpectLinesMatch(payload::EncodeLinesScalar, RandomBytes(57 * 40, seed));
        ExpectLinesMatch(payload::EncodeLinesScalar, EscapeRichBytes(57 * 40, seed));
    }
}

TEST(RecognitionLinesTest, VectorEncoderMatchesTheTableEncoder) {
    if (!base64::HasAvx2LineEncoder()) {
        GTEST_SKIP() << "no AVX2 on this processor";
    }
    // Zero lines must add nothing to the body, and stepping through every count up to 70 meets the
    // remainders that a loop working on several lines at once can leave.
    for (std::size_t lines = 0; lines <= 70; ++lines) {
        SCOPED_TRACE(lines);
        ExpectLinesMatch(payload::EncodeLinesAvx2, RandomBytes(57 * lines, 100 + lines));
        ExpectLinesMatch(payload::EncodeLinesAvx2, EscapeRichBytes(57 * lines, 200 + lines));
        // All 0xFF becomes all "/", so every character needs escaping. This is the longest text a
        // line can give and shows that MaxLineBody leaves enough room.
        ExpectLinesMatch(payload::EncodeLinesAvx2, std::vector<std::uint8_t>(57 * lines, 0xFF));
    }
}

TEST(RecognitionLinesTest, VectorEncoderReadsOnlyInsideItsLines) {
    if (!base64::HasAvx2LineEncoder()) {
        GTEST_SKIP() << "no AVX2 on this processor";
    }
    // One line at the very end of a page buffer: a read past it would fault.
    PageBuffer page(4096);
    // The line starts at offset 4039, so its last byte, 4039 + 56 = 4095, is also the last byte of
    // the buffer.
    std::uint8_t* line = reinterpret_cast<std::uint8_t*>(page.data()) + 4096 - 57;
    for (std::size_t i = 0; i < 57; ++i) {
        // 37 is odd, so the 57 values stay distinct modulo 256 and a byte taken from the wrong
        // place changes the text.
        line[i] = static_cast<std::uint8_t>(i * 37);
    }
    std::string body(payload::MaxLineBody + payload::BodySlack, '\0');
    const char* end = payload::EncodeLinesAvx2(line, 1, body.data());
    body.resize(static_cast<std::size_t>(end - body.data()));
    EXPECT_EQ("image=" + body, BuildRecognitionBody(EncodeBase64Ansi(line, 57)));
}

// Feeding a stream in pieces of any size gives the same lines as the joined stream.
TEST(LineFeederTest, PiecesOfAnySizeGiveTheSameText) {
    const std::vector<std::uint8_t> data = RandomBytes(5000, 9);
    std::mt19937 random(10);
    for (int round = 0; round < 50; ++round) {
        std::string text;
        auto lines = [&text](const std::uint8_t* in, std::size_t count) {
            base64::AppendLines(base64::EncodeLinesScalar, in, count, text);
        };
        base64::LineFeeder feeder(lines);
        for (std::size_t at = 0; at < data.size();) {
            // Lengths run from 0 to 129: empty pieces, pieces shorter than a line and pieces that
            // complete two lines in one call. A zero leaves the position where it is and the next
            // draw goes on; the minimum keeps the last piece inside the data.
            const std::size_t length = std::min<std::size_t>(random() % 130, data.size() - at);
            feeder(data.data() + at, length);
            at += length;
        }
        char tail[76];
        // The feeder hands on whole lines only. Of 5000 bytes, 87 lines take 4959 and the last 41
        // stay in Rest(), so they are encoded here as 14 groups, 56 characters. Without this step
        // the end of the stream would be lost. The 76 characters of the tail hold the rest even
        // when it is just one byte short of a line.
        text.append(tail, base64::EncodeGroups(feeder.Rest().data(), feeder.Rest().size(), tail));
        ASSERT_EQ(text, EncodeBase64Ansi(data.data(), data.size())) << "round " << round;
    }
}

PreviewBitmap Noise(std::int32_t width, std::int32_t height, std::uint16_t bits, unsigned seed) {
    PreviewBitmap picture;
    picture.width = width;
    picture.height = height;
    picture.bitsPerPixel = bits;
    // Stride() is asked for only after width and depth are set, since the size of the pixel data
    // rests on them.
    picture.pixels = RandomBytes(picture.Stride() * height, seed);
    if (bits <= 8) {
        // Up to 8 bits a pixel is an index into the table, so the table gets all 2, 16 or 256
        // entries and no random index falls outside it. The entries can share one colour because
        // the tests compare bytes, not looks.
        picture.colorTable.assign(std::size_t{1} << bits, RgbQuad{9, 8, 7, 0});
    }
    return picture;
}

// Pictures of every depth and many widths (odd ones, so rows carry padding and lines
// straddle rows), with alpha and masks, white ones (base64 all "/"), against the file image
// made whole and encoded by the separate steps.
std::vector<PreviewBitmap> Pictures() {
    std::vector<PreviewBitmap> pictures;
    unsigned seed = 1;
    for (const std::uint16_t bits : {1, 4, 8, 16, 24, 32}) {
        for (const std::int32_t width : {1, 2, 3, 5, 7, 13, 19, 57, 63, 100, 333}) {
            // The seed also varies the height between 1 and 23 rows, so depth, width and height
            // change together without a third loop.
            pictures.push_back(Noise(width, 1 + static_cast<std::int32_t>(seed % 23), bits, seed));
            ++seed;
        }
    }
    PreviewBitmap premultiplied = Noise(77, 31, 32, 500);
    premultiplied.premultipliedAlpha = true;
    pictures.push_back(premultiplied);
    PreviewBitmap fields = Noise(45, 12, 16, 501);
    fields.compression = CompressionBitfields;
    pictures.push_back(fields);
    pictures.push_back(PreviewBitmap::White32(1, 1));
    pictures.push_back(PreviewBitmap::White32(3, 5));
    pictures.push_back(PreviewBitmap::White32(641, 37));
    PreviewBitmap gray = PreviewBitmap::White32(300, 20);
    for (std::size_t i = 0; i < gray.pixels.size(); ++i) {
        // Every fourth byte is an opaque alpha; the other three of a pixel share one value, which
        // makes it gray. Pixel 1 gets 7, and pixel 37 gets 259, cut to 3.
        gray.pixels[i] = i % 4 == 3 ? 0xFF : static_cast<std::uint8_t>(i / 4 * 7);
    }
    pictures.push_back(gray);
    return pictures;
}

TEST(RecognitionRequestTest, SameTextsAsTheFileImageEncodedStepByStep) {
    for (const PreviewBitmap& picture : Pictures()) {
        SCOPED_TRACE(std::to_string(picture.width) + "x" + std::to_string(picture.height) + "x" +
                     std::to_string(picture.bitsPerPixel));
        const std::vector<std::uint8_t> file = WriteBitmapFile(picture);
        const std::string expected = EncodeBase64Ansi(file.data(), file.size());
        EXPECT_EQ(ImageToBase64(&picture), expected);

        const PageBuffer body = BuildBitmapRequestBody(picture);
        EXPECT_EQ(body.View(), BuildRecognitionBody(expected));
        // Every one of these fits: the press sends exactly the bitmap body.
        const std::optional<RecognitionRequestBody> request = BuildRecognitionRequest(picture);
        ASSERT_TRUE(request);
        EXPECT_EQ(request->step.format, PayloadFormat::Bitmap);
        EXPECT_EQ(request->body.View(), BuildRecognitionBody(expected));
    }
}

TEST(RecognitionRequestTest, NoPictureGivesEmptyTexts) {
    const PreviewBitmap empty;
    EXPECT_TRUE(BuildBitmapRequestBody(empty).empty());
    const std::optional<RecognitionRequestBody> request = BuildRecognitionRequest(empty);
    ASSERT_TRUE(request);
    // A picture without pixels still yields a request, one with an empty body; it is not reported
    // as a missing optional.
    EXPECT_TRUE(request->body.empty());
}

TEST(RecognitionRequestTest, FailureThrows) {
    PreviewBitmap odd = Noise(4, 4, 32, 700);
    // The depth is changed only after the pixels were made for 32 bits, so the unsupported depth
    // is the one thing wrong with the picture.
    odd.bitsPerPixel = 12;
    EXPECT_THROW(BuildRecognitionRequest(odd), std::invalid_argument);
    EXPECT_THROW(BuildBitmapRequestBody(odd), std::invalid_argument);
}

TEST(PageBufferTest, KeepsTheWrittenTextAndGivesBackTheRest) {
    PageBuffer buffer(8 << 20);
    ASSERT_NE(buffer.data(), nullptr);
    for (std::size_t i = 0; i < 5000000; ++i) {
        buffer.data()[i] = static_cast<char>('a' + i % 26);
    }
    // The buffer reserves 8388608 bytes, and Finish sets how many of them count as text: size()
    // and View() go by this number, not by the space reserved.
    buffer.Finish(5000000);
    EXPECT_EQ(buffer.size(), 5000000u);
    EXPECT_EQ(buffer.View().substr(4999998), "qr");  // 4999998 % 26 == 16
    PageBuffer moved = std::move(buffer);
    // Reading the source after the move is intended: it must report itself empty while the new
    // owner shows the text, where 27 % 26 = 1 gives "b".
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(moved.View()[27], 'b');
}

}  // namespace
}  // namespace glyphwell
