/*
 * Follows a picture on its way into a recognition request: bitmap file, base64 text with line
 * breaks, then form body. The first tests check small pictures whose sizes can be worked out by
 * hand. The later ones hold BuildBitmapRequestBody, which takes the picture straight to the body,
 * to the result of ImageToBase64 followed by BuildRecognitionBody, and let Python's form parser
 * read the field back.
 */
#include "tests/support/ImagePayload.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "service/RecognitionPayload.h"
#include "tests/support/BitmapFileWriter.h"
#include "tests/support/PythonOracle.h"
#include "tests/support/RandomBytes.h"
#include "tests/support/RecognitionBody.h"

namespace glyphwell {
namespace {

TEST(ImagePayloadTest, CaptureOfThreeByFiveFillsTwoWholeLines) {
    const PreviewBitmap capture = test::NoisePicture(3, 5, 32, 1);
    const std::vector<std::uint8_t> file = WriteBitmapFile(capture);
    // Reads a little-endian 32-bit field, lowest byte first, as bitmap headers store them.
    const auto u32 = [&file](std::size_t at) {
        return file.at(at) | file.at(at + 1) << 8 | file.at(at + 2) << 16 | file.at(at + 3) << 24;
    };
    // Headers of 14 + 40 = 54 bytes, then 5 rows of 3 * 4 = 12 bytes; rows of 32-bit pixels need
    // no padding.
    ASSERT_EQ(file.size(), 114u);
    EXPECT_EQ(u32(2), 114);  // bfSize
    EXPECT_EQ(u32(10), 54);  // bfOffBits
    EXPECT_EQ(u32(34), 60);  // biSizeImage

    const std::string payload = ImageToBase64(&capture);
    // A line of 76 characters holds 57 bytes, so 114 bytes fill exactly two. Each is followed by a
    // line break, the last one included: 2 * 78 = 156.
    ASSERT_EQ(payload.size(), 156u);
    EXPECT_EQ(payload.substr(76, 2), "\r\n");
    EXPECT_EQ(payload.substr(154, 2), "\r\n");
    EXPECT_EQ(payload.find_first_of("=\r\n"), 76u);
    EXPECT_EQ(payload.find('='), std::string::npos);
    EXPECT_TRUE(BuildRecognitionBody(payload).ends_with("%0D%0A"));
}

TEST(ImagePayloadTest, CaptureOfOnePixelEndsWithPaddingAndNoLineBreak) {
    const PreviewBitmap capture = PreviewBitmap::White32(1, 1);
    ASSERT_EQ(WriteBitmapFile(capture).size(), 58u);

    const std::string payload = ImageToBase64(&capture);
    // 58 bytes are one full line and one byte over: 76 + 2 + 4 = 82. The short last line ends in
    // "==" and gets no line break.
    ASSERT_EQ(payload.size(), 82u);
    EXPECT_EQ(payload.substr(76, 2), "\r\n");
    EXPECT_TRUE(payload.ends_with("=="));
    EXPECT_EQ(payload.find('\r', 77), std::string::npos);
}

TEST(ImagePayloadTest, NoPictureGivesTheEmptyText) {
    EXPECT_EQ(ImageToBase64(nullptr), "");
    const PreviewBitmap empty;
    EXPECT_EQ(ImageToBase64(&empty), "");
}

// The one-pass payload and body against the two separate functions.
TEST(RecognitionPayloadTest, SameTextsAsTheSeparateSteps) {
    std::vector<PreviewBitmap> pictures = {PreviewBitmap{},
                                           PreviewBitmap::White32(1, 1),
                                           test::NoisePicture(3, 5, 32, 2),
                                           test::NoisePicture(97, 61, 32, 3),
                                           test::NoisePicture(33, 17, 24, 4),
                                           test::NoisePicture(50, 3, 8, 5),
                                           test::NoisePicture(640, 480, 32, 6),
                                           PreviewBitmap::White32(301, 7)};
    // Index 5 is the 8-bit picture, whose pixels are indices into a colour table; keep the index
    // in step if the list above changes.
    pictures[5].colorTable.assign(256, RgbQuad{1, 2, 3, 0});
    PreviewBitmap premultiplied = test::NoisePicture(40, 40, 32, 7);
    premultiplied.premultipliedAlpha = true;
    pictures.push_back(premultiplied);

    for (const PreviewBitmap& picture : pictures) {
        const std::string payload = ImageToBase64(&picture);
        const PageBuffer body = BuildBitmapRequestBody(picture);
        // A picture with no payload must give an empty body, not a field with an empty value.
        EXPECT_EQ(body.View(), payload.empty() ? "" : BuildRecognitionBody(payload))
            << picture.width << "x" << picture.height;
    }
}

TEST(RecognitionPayloadTest, PythonReadsThePayloadBackFromTheBody) {
    const PreviewBitmap picture = test::NoisePicture(123, 45, 32, 8);
    const PageBuffer body = BuildBitmapRequestBody(picture);
    // strict_parsing makes Python raise an error on a malformed field. parse_qs also reads a bare
    // "+" as a space, so a base64 "+" left unescaped would show up as a difference below.
    const std::string image = oracle::RunPython(R"(
import sys, urllib.parse
fields = urllib.parse.parse_qs(open(sys.argv[1], 'rb').read().decode('ascii'), strict_parsing=True)
assert list(fields) == ['image'] and len(fields['image']) == 1
open(sys.argv[2], 'wb').write(fields['image'][0].encode('ascii'))
)",
                                                std::string(body.View()));
    EXPECT_EQ(image, ImageToBase64(&picture));
}

}  // namespace
}  // namespace glyphwell
