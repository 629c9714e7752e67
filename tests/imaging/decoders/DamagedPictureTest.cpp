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

// Gives the text of the Error so that tests can compare it. An exception of another type is not
// caught and fails the test.
std::string LoadError(const std::filesystem::path& file, PictureKind kind) {
    try {
        LoadPictureFile(file, kind);
    } catch (const Error& error) {
        return error.what();
    }
    // Matches no expected message, so a file that loads by mistake shows up in the comparison.
    return "(no error)";
}

struct DamagedCase {
    const char* file;
    PictureKind kind;
    const char* message;  // the whole message, or its start when it ends in "..."
};

class DamagedPicture : public ::testing::TestWithParam<DamagedCase> {};

// Every message of a picture file names the file in front of what is wrong with it.
std::string Named(const std::filesystem::path& file, const std::string& reason) {
    // The path is used as passed, so a caller with a relative name must make it absolute first.
    return "无法打开图片“" + file.string() + "”：" + reason;
}

// The reason stands last in the full message, so dots that end the reason also end the whole text,
// and the test for them can be made after the file name is added.
TEST_P(DamagedPicture, IsRefusedWithAMessageNamingTheProblem) {
    const DamagedCase& c = GetParam();
    const std::string message = LoadError(test::PicturePath(c.file), c.kind);
    std::string expected = Named(test::PicturePath(c.file), c.message);
    if (expected.ends_with("...")) {
        expected.resize(expected.size() - 3);
        EXPECT_TRUE(message.starts_with(expected)) << message;
        // Something must follow where the dots stood; the bare start is not enough.
        EXPECT_GT(message.size(), expected.size()) << message;
    } else {
        EXPECT_EQ(message, expected);
    }
}

// The size rows sit on both sides of two limits. 65000 × 65000 keeps within 1000000 a side but has
// 4225000000 pixels; 16384 × 4097 is 67125248, just one row of 16384 over the limit of 67108864.
const DamagedCase DamagedCases[] = {
    // The content is not sniffed: a PNG named .jpg goes to the JPEG decoder, which says what
    // the file holds instead.
    {"rgb8.png", PictureKind::Jpeg, "不是 JPEG 图片文件，而是 PNG 图片，请把扩展名改为与内容一致"},
    {"full.gif", PictureKind::Png, "不是 PNG 图片文件，而是 GIF 图片，请把扩展名改为与内容一致"},
    {"rgb.jpg", PictureKind::Gif, "不是 GIF 图片文件，而是 JPEG 图片，请把扩展名改为与内容一致"},
    {"truncated.png", PictureKind::Png,
     "图片文件不完整（PNG 数据在文件结束前中断），可能没有下载或复制完"},
    {"truncated.jpg", PictureKind::Jpeg,
     "图片文件不完整（JPEG 数据在文件结束前中断），可能没有下载或复制完"},
    {"truncated.gif", PictureKind::Gif,
     "图片文件不完整（GIF 数据在文件结束前中断），可能没有下载或复制完"},
    {"huge.png", PictureKind::Png,
     "图片太大（100000 × 100000 像素），最多可打开 67108864 像素、每边 1000000 像素"},
    {"huge.jpg", PictureKind::Jpeg,
     "图片太大（65000 × 65000 像素），最多可打开 67108864 像素、每边 1000000 像素"},
    {"huge.gif", PictureKind::Gif,
     "图片太大（65535 × 65535 像素），最多可打开 67108864 像素、每边 1000000 像素"},
    // Small files that would take gigabytes: refused at their header.
    {"wide-screen.gif", PictureKind::Gif,
     "图片太大（65535 × 4096 像素），最多可打开 67108864 像素、每边 1000000 像素"},
    {"square-16384.png", PictureKind::Png,
     "图片太大（16384 × 16384 像素），最多可打开 67108864 像素、每边 1000000 像素"},
    {"limit-plus-row.png", PictureKind::Png,
     "图片太大（16384 × 4097 像素），最多可打开 67108864 像素、每边 1000000 像素"},
    {"empty.bin", PictureKind::Jpeg, "图片文件是空的"},
    {"empty.bin", PictureKind::Png, "图片文件是空的"},
    {"empty.bin", PictureKind::Gif, "图片文件是空的"},
    {"bad-crc.png", PictureKind::Png, "PNG 图片文件已损坏，无法读取"},
    {"damaged.jpg", PictureKind::Jpeg, "JPEG 图片文件已损坏，无法读取"},
    {"no-image.gif", PictureKind::Gif, "GIF 图片文件已损坏（文件中没有图像）"},
    {"no-table.gif", PictureKind::Gif, "GIF 图片文件已损坏（没有颜色表）"},
};

// Test names must be unique within the suite, and empty.bin appears once for each kind, so the
// kind is part of the name. Whatever is neither JPEG nor PNG is called gif, so rows of a further
// kind need a branch here.
std::string DamagedName(const ::testing::TestParamInfo<DamagedCase>& info) {
    return testing::TestNameOf(std::string(info.param.file) + "_as_" +
                               (info.param.kind == PictureKind::Jpeg  ? "jpeg"
                                : info.param.kind == PictureKind::Png ? "png"
                                                                      : "gif"));
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedPicture, ::testing::ValuesIn(DamagedCases), DamagedName);

TEST(PictureFile, MissingFileNamesItsFullPathAndTheReason) {
    const std::filesystem::path missing = test::PicturePath("no such picture.png");
    EXPECT_EQ(LoadError(missing, PictureKind::Png), Named(missing, "文件不存在"));
}

TEST(PictureFile, RelativeNameIsReportedWithItsFullPath) {
    // Looked up from the current folder; the message must still give the absolute path, so the
    // user can see where it was sought.
    const std::filesystem::path relative = "glyphwell-missing-picture.gif";
    EXPECT_EQ(LoadError(relative, PictureKind::Gif),
              Named(std::filesystem::absolute(relative), "文件不存在"));
}

TEST(PictureFile, FolderCannotBeOpened) {
    const std::filesystem::path folder = test::PicturePath("");
    EXPECT_EQ(LoadError(folder, PictureKind::Png), Named(folder, "这是一个文件夹，不是图片文件"));
}

TEST(PictureFile, UnreadableFileGivesTheSystemReason) {
    if (testing::PermissionsAreIgnored()) {
        GTEST_SKIP() << "root reads every file, and so does everyone on Windows";
    }
    // A copy: the pictures are shared by every case, in processes that may run at once.
    const testing::TemporaryFolder temp;
    const std::filesystem::path locked = temp / "rgb8.png";
    std::filesystem::copy_file(test::PicturePath("rgb8.png"), locked);
    // Done after the copy, which needs a writable target. The temporary folder keeps its own
    // permissions, and on POSIX those decide whether the locked file can be deleted.
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_EQ(LoadError(locked, PictureKind::Png), Named(locked, "没有读取这个文件的权限"));
}

TEST(PictureFile, FileOverTheBoundIsRefusedWithItsSize) {
    const testing::TemporaryFolder temp;
    const std::filesystem::path huge = temp / "huge.png";
    // resize_file needs a file that exists, so an empty one is made and closed first.
    std::ofstream(huge).close();
    // One byte over the bound: 1073741824 + 1 is the number in the message. The content is no PNG,
    // so a message about the size shows that the size is checked first.
    std::filesystem::resize_file(huge, MaxPictureFileBytes + 1);  // sparse: nothing written
    EXPECT_EQ(LoadError(huge, PictureKind::Png),
              Named(huge, "文件太大（1073741825 字节），图片文件最大 1 GiB"));
}

TEST(PictureFile, DecodesByTheKindGiven) {
    const PreviewBitmap bitmap = LoadPictureFile(test::PicturePath("rgb8.png"), PictureKind::Png);
    EXPECT_EQ(bitmap.width, 3);
    EXPECT_EQ(bitmap.bitsPerPixel, 24);
}

TEST(PictureFile, DefaultLimitTakesExactly2To26Pixels) {
    // 2 to the 14th times 2 to the 12th is 2 to the 26th, or 67108864. This picture must decode;
    // limit-plus-row.png, one row taller, must not.
    EXPECT_EQ(MaxPicturePixels, 16384u * 4096u);
    const PreviewBitmap bitmap = LoadPictureFile(test::PicturePath("limit.png"), PictureKind::Png);
    EXPECT_EQ(bitmap.width, 16384);
    EXPECT_EQ(bitmap.height, 4096);
}

// The size check uses the decoder's limit, exactly at the boundary.
struct LimitCase {
    const char* file;
    // A plain function pointer carries no default arguments, so the limit is passed at each call.
    // A decoder needs exactly this signature to be listed.
    PreviewBitmap (*decode)(std::span<const std::uint8_t>, std::uint64_t);
    const char* message;
};

class PixelLimit : public ::testing::TestWithParam<LimitCase> {};

// No file name in front, because these tests call the decoders directly and not through
// LoadPictureFile.
constexpr const char* TenByTenOverNinetyNine =
    "图片太大（10 × 10 像素），最多可打开 99 像素、每边 1000000 像素";

TEST_P(PixelLimit, RefusesOnePixelMoreThanAllowed) {
    const std::vector<std::uint8_t> bytes = test::PictureBytes(GetParam().file);
    // 10 × 10 is exactly 100, which is allowed. This also proves the file sound, so the refusal at
    // 99 can only come from the limit.
    EXPECT_EQ(GetParam().decode(bytes, 100).width, 10);
    try {
        GetParam().decode(bytes, 99);
        ADD_FAILURE() << "decoded over the limit";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), GetParam().message);
    }
}

// The name generator cuts off "ten-by-ten.", which is 11 characters, leaving jpg, png or gif. A
// file with a shorter name would make substr throw, and a dot left in the name is not allowed in a
// test name.
INSTANTIATE_TEST_SUITE_P(
    Decoders, PixelLimit,
    ::testing::Values(LimitCase{"ten-by-ten.jpg", DecodeJpeg, TenByTenOverNinetyNine},
                      LimitCase{"ten-by-ten.png", DecodePng, TenByTenOverNinetyNine},
                      LimitCase{"ten-by-ten.gif", DecodeGif, TenByTenOverNinetyNine}),
    [](const auto& param) { return std::string(param.param.file).substr(11); });

}  // namespace
}  // namespace glyphwell
