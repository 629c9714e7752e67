// Inputs the fuzz targets found (fixtures/, see its README.md): malformed files that reach
// the decoders' error paths, and any input that once crashed or hung a decoder. Each must
// decode or be refused with an Error, by every decoder.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/Errors.h"
#include "imaging/BmpDecoder.h"
#include "imaging/GifDecoder.h"
#include "imaging/JpegDecoder.h"
#include "imaging/PngDecoder.h"
#include "imaging/TiffDecoder.h"
#include "imaging/WebpDecoder.h"
#include "tests/imaging/decoders/TestPictures.h"

namespace glyphwell {
namespace {

TEST(CrashRegression, EveryDecoderSurvivesEveryFixture) {
    const std::filesystem::path folder =
        std::filesystem::path(GLYPHWELL_SOURCE_DIR) / "tests/imaging/decoders/fixtures";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int fixtures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() == ".md") {
            continue;
        }
        ++fixtures;
        SCOPED_TRACE(entry.path().filename().string());
        const std::vector<std::uint8_t> bytes =
            test::FixtureBytes(entry.path().filename().string());
        for (auto decode : {DecodeJpeg, DecodePng, DecodeGif, DecodeBmp, DecodeWebp, DecodeTiff}) {
            try {
                const PreviewBitmap bitmap = decode(bytes, MaxPicturePixels);
                EXPECT_EQ(bitmap.pixels.size(),
                          bitmap.Stride() * static_cast<std::size_t>(bitmap.height));
            } catch (const Error&) {
                // refused with a message: fine
            }
        }
    }
    EXPECT_GT(fixtures, 0) << "no fixtures in " << folder;
}

}  // namespace
}  // namespace glyphwell
