/*
 * Checks the sizes and pixel values of the pictures prepared for the two networks, using synthetic
 * pictures and no model. ForDetection pads a whole picture and shrinks it if it is large, CropLine
 * cuts a rotated box out as a level line, and RecognitionBlob scales such a line and turns it into
 * a tensor.
 */
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "localocr/LineRecognition.h"
#include "localocr/TextDetection.h"

namespace glyphwell {
namespace {

TEST(ForDetection, AMarginOfTheBackgroundToSidesOfMultiplesOf32) {
    // A dark theme's grey, with a lighter line of "text" touching the top edge.
    cv::Mat picture(50, 300, CV_8UC3, cv::Scalar(30, 31, 32));
    // The bright bar covers 100 of the 300 pixels along the top edge, yet the margin is expected
    // to be the grey of the rest.
    picture(cv::Rect(10, 0, 100, 8)).setTo(cv::Scalar(220, 220, 220));
    const DetectionPicture detection = ForDetection(picture, 16);
    EXPECT_EQ(detection.padded.size(), cv::Size(352, 96));  // 332 and 82 rounded up
    EXPECT_EQ(detection.offset, cv::Point(16, 16));
    EXPECT_EQ(detection.scale, cv::Point2f(1, 1));
    // At scale 1 the input shares the padded picture's buffer; equal data pointers show that no
    // copy was made.
    EXPECT_EQ(detection.input.data, detection.padded.data);
    EXPECT_EQ(cv::norm(detection.padded(cv::Rect(detection.offset, picture.size())), picture,
                       cv::NORM_INF),
              0);
    for (const cv::Point corner : {cv::Point(0, 0), cv::Point(351, 95), cv::Point(340, 10)}) {
        EXPECT_EQ(detection.padded.at<cv::Vec3b>(corner), cv::Vec3b(30, 31, 32)) << corner;
    }
}

TEST(ForDetection, ALargePictureIsReadSmaller) {
    const cv::Mat picture(2000, 3000, CV_8UC3, cv::Scalar::all(255));
    const DetectionPicture detection = ForDetection(picture, 16, 2.6e6);
    // With the margins the sides are 3032 and 2032, rounded up to 95 * 32 and 64 * 32. That is
    // about 6.2 million pixels, over the 2.6 million allowed, so the input must shrink. Its sides
    // are multiples of 32 too, so the two scales may differ slightly and are checked separately.
    EXPECT_EQ(detection.padded.size(), cv::Size(3040, 2048));
    EXPECT_LE(detection.input.total(), 2.6e6);
    EXPECT_EQ(detection.input.cols % 32, 0);
    EXPECT_EQ(detection.input.rows % 32, 0);
    EXPECT_FLOAT_EQ(detection.scale.x, detection.input.cols / 3040.0f);
    EXPECT_FLOAT_EQ(detection.scale.y, detection.input.rows / 2048.0f);
}

TEST(RecognitionBlob, FortyEightHighAspectKeptPaddedToAtLeast320) {
    // The scaled width is width * 48 / height: 100 * 48 / 20 = 240 and 30 * 48 / 96 = 15, both
    // padded to 320, while 500 * 48 / 24 = 1000 needs no padding.
    const struct {
        cv::Size line;
        int width;   // of the tensor
        int scaled;  // of the line in it
    } cases[] = {{{100, 20}, 320, 240}, {{500, 24}, 1000, 1000}, {{30, 96}, 320, 15}};
    for (const auto& c : cases) {
        cv::Mat line(c.line, CV_8UC3, cv::Scalar(0, 0, 255));
        const cv::Mat blob = RecognitionBlob(line);
        ASSERT_EQ(blob.dims, 4);
        EXPECT_EQ(blob.size[1], 3);
        EXPECT_EQ(blob.size[2], 48);
        EXPECT_EQ(blob.size[3], c.width) << c.line;
        // Blue 0 -> -1, red 255 -> 1, the padding 0, in each channel's plane.
        const float* blue = blob.ptr<float>(0, 0);
        // Planes keep OpenCV's blue, green, red order, so index 2 is red. The pointer starts at
        // the plane's first row, which makes the index below a column.
        const float* red = blob.ptr<float>(0, 2);
        EXPECT_FLOAT_EQ(blue[c.scaled - 1], -1);
        EXPECT_FLOAT_EQ(red[c.scaled - 1], 1);
        if (c.scaled < c.width) {
            EXPECT_FLOAT_EQ(blue[c.scaled], 0);
            EXPECT_FLOAT_EQ(red[c.width - 1], 0);
        }
    }
}

TEST(CropLine, StraightensARotatedBoxLongSideAcross) {
    cv::Mat picture(200, 200, CV_8UC3, cv::Scalar::all(255));
    const cv::RotatedRect box({100, 100}, {120, 20}, 30);
    const cv::Mat line = CropLine(picture, box);
    EXPECT_EQ(line.size(), cv::Size(120, 20));
    const cv::RotatedRect upright({100, 100}, {20, 120}, 90);  // the same box described
    EXPECT_EQ(CropLine(picture, upright).size(), cv::Size(120, 20));
}

}  // namespace
}  // namespace glyphwell
