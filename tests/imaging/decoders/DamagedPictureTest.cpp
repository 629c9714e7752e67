// Files that do not decode: each gives an Error that says what is wrong, never a crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/Errors.h"
#include "imaging/GifDecoder.h"
#include "imaging/JpegDecoder.h"
#include "imaging/PictureFile.h"
#include "imaging/PngDecoder.h"
#include "tests/imaging/decoders/TestPictures.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestNames.h"

namespace glyphwell {
namespace {

std::string LoadError(const std::filesystem::path& file, PictureKind kind) {
    try {
        LoadPictureFile(file, kind);
    } catch (const Error& error) {
        return error.what();
    }
    return "(no error)";
}

struct DamagedCase {
    const char* file;
    PictureKind kind;
    const char* message;  // the whole message, or its start when it ends in "..."
};

class DamagedPicture : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedPicture, IsRefusedWithAMessageNamingTheProblem) {
    const DamagedCase& c = GetParam();
    const std::string message = LoadError(test::PicturePath(c.file), c.kind);
    std::string expected = c.message;
    if (expected.ends_with("...")) {
        expected.resize(expected.size() - 3);
        EXPECT_TRUE(message.starts_with(expected)) << message;
        EXPECT_GT(message.size(), expected.size()) << message;
    } else {
        EXPECT_EQ(message, expected);
    }
}

const DamagedCase DamagedCases[] = {
    // The content is not sniffed: a PNG named .jpg goes to the JPEG decoder.
    {"rgb8.png", PictureKind::Jpeg, "Not a JPEG file: starts with 0x89 0x50"},
    {"full.gif", PictureKind::Png, "Not a PNG file: starts with 0x47 0x49"},
    {"rgb.jpg", PictureKind::Gif, "Not a GIF file: starts with 0xFF 0xD8"},
    {"truncated.png", PictureKind::Png, "PNG file is truncated"},
    {"truncated.jpg", PictureKind::Jpeg, "JPEG file is truncated"},
    {"truncated.gif", PictureKind::Gif, "GIF file is truncated"},
    {"huge.png", PictureKind::Png, "PNG image is too large (100000 × 100000 pixels)"},
    {"huge.jpg", PictureKind::Jpeg, "JPEG image is too large (65000 × 65000 pixels)"},
    {"huge.gif", PictureKind::Gif, "GIF image is too large (65535 × 65535 pixels)"},
    // Small files that would take gigabytes: refused at their header.
    {"wide-screen.gif", PictureKind::Gif, "GIF image is too large (65535 × 4096 pixels)"},
    {"square-16384.png", PictureKind::Png, "PNG image is too large (16384 × 16384 pixels)"},
    {"limit-plus-row.png", PictureKind::Png, "PNG image is too large (16384 × 4097 pixels)"},
    {"empty.bin", PictureKind::Jpeg, "JPEG file is empty"},
    {"empty.bin", PictureKind::Png, "PNG file is empty"},
    {"empty.bin", PictureKind::Gif, "GIF file is empty"},
    {"bad-crc.png", PictureKind::Png, "PNG file is damaged: ..."},
    {"damaged.jpg", PictureKind::Jpeg, "JPEG file is damaged: ..."},
    {"no-image.gif", PictureKind::Gif, "GIF file holds no image"},
    {"no-table.gif", PictureKind::Gif, "GIF file has no colour table"},
};

std::string DamagedName(const ::testing::TestParamInfo<DamagedCase>& info) {
    return testing::TestNameOf(std::string(info.param.file) + "_as_" +
                               (info.param.kind == PictureKind::Jpeg  ? "jpeg"
                                : info.param.kind == PictureKind::Png ? "png"
                                                                      : "gif"));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPicture, ::testing::ValuesIn(DamagedCases), DamagedName);

TEST(PictureFile, MissingFileNamesItsFullPathAndTheReason) {
    const std::filesystem::path missing = test::PicturePath("no such picture.png");
    EXPECT_EQ(LoadError(missing, PictureKind::Png),
              "Cannot open file \"" + missing.string() + "\". No such file or directory");
}

TEST(PictureFile, RelativeNameIsReportedWithItsFullPath) {
    const std::filesystem::path relative = "glyphwell-missing-picture.gif";
    EXPECT_EQ(LoadError(relative, PictureKind::Gif),
              "Cannot open file \"" + std::filesystem::absolute(relative).string() +
                  "\". No such file or directory");
}

TEST(PictureFile, FolderCannotBeOpened) {
    const std::filesystem::path folder = test::PicturePath("");
    EXPECT_EQ(LoadError(folder, PictureKind::Png),
              "Cannot open file \"" + folder.string() + "\". Is a directory");
}

TEST(PictureFile, UnreadableFileGivesTheSystemReason) {
    if (testing::PermissionsAreIgnored()) {
        GTEST_SKIP() << "root reads every file, and so does everyone on Windows";
    }
    // A copy: the pictures are shared by every case, in processes that may run at once.
    const testing::TemporaryFolder temp;
    const std::filesystem::path locked = temp / "rgb8.png";
    std::filesystem::copy_file(test::PicturePath("rgb8.png"), locked);
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_EQ(LoadError(locked, PictureKind::Png),
              "Cannot open file \"" + locked.string() + "\". Permission denied");
}

TEST(PictureFile, FileOverTheBoundIsRefusedWithItsSize) {
    const testing::TemporaryFolder temp;
    const std::filesystem::path huge = temp / "huge.png";
    std::ofstream(huge).close();
    std::filesystem::resize_file(huge, MaxPictureFileBytes + 1);  // sparse: nothing written
    EXPECT_EQ(LoadError(huge, PictureKind::Png),
              "The file \"" + huge.string() + "\" is too large (1073741825 bytes)");
}

TEST(PictureFile, DecodesByTheKindGiven) {
    const PreviewBitmap bitmap = LoadPictureFile(test::PicturePath("rgb8.png"), PictureKind::Png);
    EXPECT_EQ(bitmap.width, 3);
    EXPECT_EQ(bitmap.bitsPerPixel, 24);
}

TEST(PictureFile, DefaultLimitTakesExactly2To26Pixels) {
    EXPECT_EQ(MaxPicturePixels, 16384u * 4096u);
    const PreviewBitmap bitmap = LoadPictureFile(test::PicturePath("limit.png"), PictureKind::Png);
    EXPECT_EQ(bitmap.width, 16384);
    EXPECT_EQ(bitmap.height, 4096);
}

// The size check uses the decoder's limit, exactly at the boundary.
struct LimitCase {
    const char* file;
    PreviewBitmap (*decode)(std::span<const std::uint8_t>, std::uint64_t);
    const char* message;
};

class PixelLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(PixelLimit, RefusesOnePixelMoreThanAllowed) {
    const std::vector<std::uint8_t> bytes = test::PictureBytes(GetParam().file);
    EXPECT_EQ(GetParam().decode(bytes, 100).width, 10);
    try {
        GetParam().decode(bytes, 99);
        ADD_FAILURE() << "decoded over the limit";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Decoders, PixelLimit,
    ::testing::Values(
        LimitCase{"ten-by-ten.jpg", DecodeJpeg, "JPEG image is too large (10 × 10 pixels)"},
        LimitCase{"ten-by-ten.png", DecodePng, "PNG image is too large (10 × 10 pixels)"},
        LimitCase{"ten-by-ten.gif", DecodeGif, "GIF image is too large (10 × 10 pixels)"}),
    [](const auto& param) { return std::string(param.param.file).substr(11); });

}  // namespace
}  // namespace glyphwell
