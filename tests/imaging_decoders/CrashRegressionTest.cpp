// Inputs that once crashed or hung a decoder (found by the fuzz targets): each must now
// decode or be refused with an Error, by every decoder.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Errors.h"
#include "imaging/GifDecoder.h"
#include "imaging/JpegDecoder.h"
#include "imaging/PngDecoder.h"
#include "tests/imaging_decoders/TestPictures.h"

namespace glyphwell {
namespace {

TEST(CrashRegression, EveryDecoderSurvivesEveryFixture) {
    const std::filesystem::path folder =
        std::filesystem::path(GLYPHWELL_SOURCE_DIR) / "tests/imaging_decoders/fixtures";
    if (!std::filesystem::exists(folder)) {
        GTEST_SKIP() << "no fixtures";
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<std::uint8_t> bytes =
            test::FixtureBytes(entry.path().filename().string());
        for (auto decode : {DecodeJpeg, DecodePng, DecodeGif}) {
            try {
                const PreviewBitmap bitmap = decode(bytes, MaxPicturePixels);
                EXPECT_EQ(bitmap.pixels.size(),
                          bitmap.Stride() * static_cast<std::size_t>(bitmap.height));
            } catch (const Error&) {
                // refused with a message: fine
            }
        }
    }
}

}  // namespace
}  // namespace glyphwell
