/*
 * Checks which picture kind, if any, a file name maps to, by running PictureKindForFileName over a
 * table of names and expected results.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "imaging/PictureKind.h"

namespace glyphwell {
namespace {

struct KindCase {
    std::string_view fileName;
    std::optional<PictureKind> kind;
};

// A dot in a folder name must not count, and neither may an extension followed by a space.
// "/home/me/.png" is a PNG here, although std::filesystem::path::extension would find no extension
// in it.
TEST(PictureKindForFileName, TakesTheExtensionOfTheNamePartIgnoringCase) {
    const KindCase cases[] = {
        {"/home/me/photo.jpg", PictureKind::Jpeg},
        {"/home/me/photo.JPG", PictureKind::Jpeg},
        {"/home/me/photo.Png", PictureKind::Png},
        {"/home/me/photo.gif", PictureKind::Gif},
        {"photo.GiF", PictureKind::Gif},
        {"/home/me/photo.jpeg", std::nullopt},
        {"/home/me/photo", std::nullopt},
        {"/home/me/photo.", std::nullopt},
        {"/home/my.pictures/photo", std::nullopt},
        {"C:\\my.jpg\\photo", std::nullopt},
        {"/home/me/photo.jpg.txt", std::nullopt},
        {"/home/me/photo.txt.png", PictureKind::Png},
        {"/home/me/.png", PictureKind::Png},
        {"/home/me/photo.jpg ", std::nullopt},
        {"", std::nullopt},
    };
    for (const KindCase& c : cases) {
        EXPECT_EQ(PictureKindForFileName(c.fileName), c.kind) << c.fileName;
    }
}

}  // namespace
}  // namespace glyphwell
