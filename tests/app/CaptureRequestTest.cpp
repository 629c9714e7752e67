/*
 * Checks the one-line text form of a capture request and the command-line options that open the
 * window. The text is encoded and parsed back, then near misses are fed to the parser, which has
 * to give nothing for them. The options pass through two calls in order: AsksForWindow tells
 * whether the arguments are meant for the window, and ParseWindowOptions then reads them or fills
 * in the reason for a refusal. A refusal by the second does not change the answer of the first, so
 * a bad window option is still reported by the window's parser.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/CaptureRequest.h"
#include "app/WindowOptions.h"

namespace glyphwell {
namespace {

TEST(CaptureRequestMessage, EveryRequestIsReadBackAsItWasWritten) {
    // The empty optional is a request that names no kind; it has to come back as that and not as
    // kind 0.
    for (const std::optional<int> kind : {std::optional<int>(), std::optional(0), std::optional(1),
                                          std::optional(2), std::optional(3)}) {
        const std::string message = EncodeCaptureRequest(CaptureRequest{kind});
        EXPECT_LE(message.size(), MaxRequestBytes);
        EXPECT_EQ(ParseCaptureRequest(message), CaptureRequest{kind}) << message;
    }
    // A round trip alone would still pass if writer and reader changed together, so one message is
    // also compared byte for byte.
    EXPECT_EQ(EncodeCaptureRequest(CaptureRequest{2}), "GLYPHWELL 1 CAPTURE KIND=2\n");
}

TEST(CaptureRequestMessage, AnythingElseIsIgnored) {
    // 19 + 60 + 1 = 80 bytes. It is a named local because the table below holds views, which need
    // the text to stay alive.
    const std::string longLine = "GLYPHWELL 1 CAPTURE" + std::string(60, ' ') + "\n";
    for (const std::string_view message : {
             std::string_view(""),
             std::string_view("GLYPHWELL 1 CAPTURE"),                 // no line end
             std::string_view("GLYPHWELL 2 CAPTURE\n"),               // another version
             std::string_view("GLYPHWELL 1 CAPTURE\n\n"),             // two lines
             std::string_view("GLYPHWELL 1 CAPTURE\r\n"),             // other line end
             std::string_view("glyphwell 1 capture\n"),               // other case
             std::string_view("GLYPHWELL 1 CAPTUREX\n"),              // a longer word
             std::string_view("GLYPHWELL 1 CAPTURE KIND=\n"),         // no kind
             std::string_view("GLYPHWELL 1 CAPTURE KIND=4\n"),        // no such kind
             std::string_view("GLYPHWELL 1 CAPTURE KIND=-1\n"),       // negative
             std::string_view("GLYPHWELL 1 CAPTURE KIND=+1\n"),       // a sign
             std::string_view("GLYPHWELL 1 CAPTURE KIND=001\n"),      // more digits than needed
             std::string_view("GLYPHWELL 1 CAPTURE KIND=1 X\n"),      // something after it
             std::string_view("GLYPHWELL 1 CAPTURE KIND=1\0\n", 27),  // a zero byte
             std::string_view(longLine),                              // over the bound
         }) {
        EXPECT_EQ(ParseCaptureRequest(message), std::nullopt) << message;
    }
}

// The two levels of optional say different things: std::optional<int>() gives an accepted command
// line without a kind, std::optional(2) an accepted one with kind 2, and std::nullopt a refused
// one.
struct OptionsCase {
    const char* label;
    std::vector<std::string_view> arguments;
    std::optional<std::optional<int>> kind;  // nothing: refused
    std::string problem;
};

void PrintTo(const OptionsCase& c, std::ostream* os) {
    *os << c.label;
}

class WindowArguments : public testing::TestWithParam<OptionsCase> {};

TEST_P(WindowArguments, AreReadOrRefusedWithTheReason) {
    const OptionsCase& c = GetParam();
    EXPECT_TRUE(AsksForWindow(c.arguments));
    std::string problem;
    const std::optional<WindowOptions> options = ParseWindowOptions(c.arguments, problem);
    // Has to be an ASSERT: the branches below dereference both optionals on the strength of this
    // match.
    ASSERT_EQ(options.has_value(), c.kind.has_value()) << problem;
    if (options) {
        EXPECT_TRUE(options->capture);
        EXPECT_EQ(options->kind, *c.kind);
    } else {
        EXPECT_EQ(problem, c.problem);
    }
}

// A missing, an out-of-range and a non-numeric kind share this one text.
const std::string KindProblem = "--kind 后面需要 0 到 3 之间的数字";

INSTANTIATE_TEST_SUITE_P(
    Capture, WindowArguments,
    testing::Values(
        OptionsCase{"alone", {"--capture"}, std::optional<int>(), ""},
        OptionsCase{"kind after", {"--capture", "--kind", "2"}, std::optional(2), ""},
        OptionsCase{"kind before", {"--kind=3", "--capture"}, std::optional(3), ""},
        OptionsCase{"kind missing", {"--capture", "--kind"}, std::nullopt, KindProblem},
        OptionsCase{"kind too large", {"--capture", "--kind", "4"}, std::nullopt, KindProblem},
        OptionsCase{"kind not a number", {"--capture", "--kind=x"}, std::nullopt, KindProblem},
        OptionsCase{"with a picture",
                    {"--capture", "--recognize", "a.png"},
                    std::nullopt,
                    "不认识的参数 --recognize"}),
    [](const testing::TestParamInfo<OptionsCase>& param) {
        // GoogleTest accepts only letters, digits and underscores here, so "kind too large"
        // becomes "kind_too_large". Labels must stay distinct after the change, as duplicate test
        // names are rejected.
        std::string name = param.param.label;
        for (char& c : name) {
            if (c == ' ') {
                c = '_';
            }
        }
        return name;
    });

// --background starts the window in the tray, alone or with a capture at once.
TEST(WindowArguments, BackgroundIsTheWindowsWithOrWithoutCapture) {
    const struct {
        std::vector<std::string_view> arguments;
        bool capture;
        bool background;
    } cases[] = {
        {{"--background"}, false, true},
        {{"--background", "--capture"}, true, true},
        {{"--capture", "--background", "--kind", "1"}, true, true},
        {{"--capture"}, true, false},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(AsksForWindow(c.arguments));
        std::string problem;
        const std::optional<WindowOptions> options = ParseWindowOptions(c.arguments, problem);
        ASSERT_TRUE(options) << problem;
        EXPECT_EQ(options->capture, c.capture);
        EXPECT_EQ(options->background, c.background);
    }
    // Once --background is there the arguments belong to the window, so even --help, which the
    // command line's own parser accepts, is refused as unknown.
    std::string problem;
    EXPECT_EQ(ParseWindowOptions(std::vector<std::string_view>{"--background", "--help"}, problem),
              std::nullopt);
    EXPECT_EQ(problem, "不认识的参数 --help");
}

TEST(WindowArguments, WithoutCaptureTheCommandLineHasThem) {
    // The first element spells out its type because the braced ones after it take theirs from it.
    // "--capturex" and "--backgrounds" show that the whole word has to match, and the last case is
    // an empty command line.
    for (const std::vector<std::string_view>& arguments :
         {std::vector<std::string_view>{"--recognize", "a.png"},
          {"--kind", "1"},
          {"--help"},
          {"--capturex"},
          {"--backgrounds"},
          {}}) {
        EXPECT_FALSE(AsksForWindow(arguments));
    }
}

}  // namespace
}  // namespace glyphwell
