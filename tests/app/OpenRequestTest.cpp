// The line that hands a picture file to the running instance, and the window's file
// arguments (`glyphwell FILE`, as "Open with" runs it).
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CaptureRequest.h"
#include "app/OpenRequest.h"
#include "app/WindowOptions.h"

namespace glyphwell {
namespace {

// Sends paths with spaces, percent signs, line ends and non-ASCII bytes through both functions and
// back. Windows drive and share paths are accepted as well as those that start with a slash.
TEST(OpenRequestMessage, EveryPathIsReadBackAsItWasWritten) {
    // One slash and MaxOpenPathBytes - 1 more bytes make the longest path accepted; the next test
    // goes one byte over.
    const std::string longest = "/" + std::string(MaxOpenPathBytes - 1, '\xE5');
    for (const std::string& path :
         {std::string("/tmp/a.png"), std::string("/home/u/图 片%.png"),
          std::string("/odd\nname\r\t.png"), std::string("C:\\Users\\u\\a.png"),
          std::string("\\\\server\\share\\a.png"), longest}) {
        const std::string message = EncodeOpenRequest(OpenRequest{path});
        EXPECT_LE(message.size(), MaxOpenRequestBytes);
        // The first line end found must be the last byte, so a raw one left in the path, as in the
        // third case, would fail here.
        EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line";
        EXPECT_EQ(ParseOpenRequest(message), OpenRequest{path}) << message;
        EXPECT_EQ(ParseCaptureRequest(message), std::nullopt) << "no capture";
    }
    // The round trip would still pass if both functions changed together; this literal fixes the
    // format itself: a space becomes %20 and a percent sign %25.
    EXPECT_EQ(EncodeOpenRequest(OpenRequest{"/a b%.png"}), "GLYPHWELL 1 OPEN /a%20b%25.png\n");
    EXPECT_EQ(ParseOpenRequest(EncodeCaptureRequest(CaptureRequest{})), std::nullopt);
}

TEST(OpenRequestMessage, AnythingElseIsIgnored) {
    // Kept in a named string because the list below holds only a view of it.
    const std::string tooLong =
        EncodeOpenRequest(OpenRequest{"/" + std::string(MaxOpenPathBytes, 'a')});
    for (const std::string_view message : {
             std::string_view("GLYPHWELL 1 OPEN /a.png"),       // no line end
             std::string_view("GLYPHWELL 2 OPEN /a.png\n"),     // another version
             std::string_view("GLYPHWELL 1 OPEN \n"),           // no path
             std::string_view("GLYPHWELL 1 OPEN a.png\n"),      // relative
             std::string_view("GLYPHWELL 1 OPEN /a b.png\n"),   // a space not encoded
             std::string_view("GLYPHWELL 1 OPEN /a\n.png\n"),   // two lines
             std::string_view("GLYPHWELL 1 OPEN /a%2.png\n"),   // a broken escape
             std::string_view("GLYPHWELL 1 OPEN /a%2\n"),       // an escape cut by the end
             std::string_view("GLYPHWELL 1 OPEN /a%e5.png\n"),  // lower-case digits
             std::string_view("GLYPHWELL 1 OPEN /a%00.png\n"),  // a zero byte
             std::string_view("GLYPHWELL 1 OPEN\n"),
             std::string_view(tooLong),
         }) {
        EXPECT_EQ(ParseOpenRequest(message), std::nullopt) << message;
    }
}

// A double dash ends the options: --capture after it is a file name, while --background before a
// file is still an option.
TEST(WindowFileArguments, FileNamesAloneStartTheWindowWithThem) {
    const struct {
        std::vector<std::string_view> arguments;
        std::vector<std::string> files;
        bool background;
    } cases[] = {
        {{"a.png"}, {"a.png"}, false},
        {{"/x/图.png", "b.jpg"}, {"/x/图.png", "b.jpg"}, false},
        {{"--", "-odd.png"}, {"-odd.png"}, false},
        {{"a.png", "--", "--capture"}, {"a.png", "--capture"}, false},
        {{"--background", "a.png"}, {"a.png"}, true},
    };
    for (const auto& c : cases) {
        // The same arguments go through both functions: AsksForWindow tells whether they are meant
        // for the window, then ParseWindowOptions splits them into files and flags.
        ASSERT_TRUE(AsksForWindow(c.arguments)) << c.files.front();
        std::string problem;
        const std::optional<WindowOptions> options = ParseWindowOptions(c.arguments, problem);
        ASSERT_TRUE(options) << problem;
        EXPECT_EQ(options->files, c.files);
        EXPECT_EQ(options->background, c.background);
        EXPECT_FALSE(options->capture);
    }
}

// The arguments are kept from the window whether --recognize comes first or between two files, and
// also when --help comes last. Neither a lone double dash nor an empty name counts as a file.
TEST(WindowFileArguments, OptionsOfTheCommandLineStayItsOwn) {
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{"--recognize", "a.png"},
          {"a.png", "--recognize", "b.png"},
          {"a.png", "--help"},
          {"--"},
          {""},
          {}}) {
        EXPECT_FALSE(AsksForWindow(arguments));
    }
    std::string problem;
    // A refusal is an empty result, with the reason handed back through the second argument.
    EXPECT_EQ(ParseWindowOptions(std::vector<std::string_view>{"--capture", "a.png"}, problem),
              std::nullopt);
    EXPECT_EQ(problem, "--capture 不能与图片文件同时使用");
}

}  // namespace
}  // namespace glyphwell
