// The local files of a copied or dragged file list, as file managers and browsers offer it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/CopiedFiles.h"

namespace glyphwell {
namespace {

TEST(CopiedFiles, LocalFilesComeOutInOrderAndDecoded) {
    const struct {
        const char* label;
        std::string list;
        // Compared whole, so a missing, extra or reordered path fails the row. Names are UTF-8
        // bytes: %E5%9B%BE decodes to the three bytes of one Chinese character.
        std::vector<std::string> files;
    } cases[] = {
        {"uri list, CR LF",
         "file:///tmp/a.png\r\nfile:///tmp/b.jpg\r\n",
         {"/tmp/a.png", "/tmp/b.jpg"}},
        {"uri list, LF, no last end",
         "file:///tmp/a.png\nfile:///tmp/b.jpg",
         {"/tmp/a.png", "/tmp/b.jpg"}},
        {"comments and blank lines", "# from a browser\r\n\r\nfile:///x.png\r\n", {"/x.png"}},
        {"localhost", "file://localhost/home/u/p.png\n", {"/home/u/p.png"}},
        {"escapes: space, Chinese, percent",
         "file:///home/u/%E5%9B%BE%20one%25.png\n",
         {"/home/u/图 one%.png"}},
        {"gnome copy",
         "copy\nfile:///home/u/a.png\nfile:///home/u/b.png",
         {"/home/u/a.png", "/home/u/b.png"}},
        {"gnome cut", "cut\nfile:///a.png", {"/a.png"}},
        {"other hosts and schemes left out",
         "file://server/share/a.png\nhttp://example.com/b.png\nsmb://s/c.png\nfile:///d.png\n",
         {"/d.png"}},
        {"a relative or bare name is no URI", "a.png\nfile:a.png\n/tmp/b.png\n", {}},
        {"Windows drive", "file:///C:/Users/u/a.png\r\n", {"C:/Users/u/a.png"}},
        {"a broken escape stays as it is",
         "file:///a%2.png\nfile:///b%zz.png\n",
         {"/a%2.png", "/b%zz.png"}},
        {"an escaped zero byte is not decoded", "file:///a%00.png\n", {"/a%00.png"}},
        {"empty", "", {}},
    };
    // The rows share one test and EXPECT_EQ goes on after a mismatch, so the label is what tells
    // which row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(LocalFilesOfUriList(c.list), c.files) << c.label;
    }
}

}  // namespace
}  // namespace glyphwell
