/*
 * Checks how command-line arguments become a request, and what running them prints and returns. A
 * table feeds ParseCommandLine with argument lists and expects either a request, compared field by
 * field, or a refusal with its exact text. A separate test goes through RunCommandLine with string
 * streams in place of the real outputs, so that the exit code and the choice between the two
 * streams are checked as well.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/CommandLine.h"

namespace glyphwell {
namespace {

using Action = CommandLineRequest::Action;

// With a request set, the case expects success and its problem text is not compared; with
// std::nullopt, the problem text is the whole expectation.
struct ParseCase {
    const char* label;
    std::vector<std::string_view> arguments;
    std::optional<CommandLineRequest> request;  // nothing: refused
    std::string problem;
};

// GoogleTest finds this by argument-dependent lookup and prints the label as the parameter's
// value. That matters here because the suite has no name generator: its tests are numbered, and
// inserting a case shifts the numbers after it.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.label;
}

class Arguments : public testing::TestWithParam<ParseCase> {};

TEST_P(Arguments, AreReadOrRefusedWithTheReason) {
    std::string problem;
    const auto request = ParseCommandLine(GetParam().arguments, problem);
    // Stops the test on a mismatch, since the fields below are read through both optionals. The
    // problem text is printed to show why an expected request was refused.
    ASSERT_EQ(request.has_value(), GetParam().request.has_value()) << problem;
    if (request) {
        // Comparing by field makes a failure name the one that differs. A field added to
        // CommandLineRequest goes unchecked until it gets a line here.
        EXPECT_EQ(request->action, GetParam().request->action);
        EXPECT_EQ(request->picture, GetParam().request->picture);
        EXPECT_EQ(request->kind, GetParam().request->kind);
        EXPECT_EQ(request->verbose, GetParam().request->verbose);
        EXPECT_EQ(request->paragraph, GetParam().request->paragraph);
    } else {
        EXPECT_EQ(problem, GetParam().problem);
    }
}

// Sets the first three fields and leaves verbose and paragraph at their defaults, so cases that
// expect either of those spell out the whole request.
CommandLineRequest Recognize(std::string picture, int kind = 0) {
    return {Action::Recognize, std::move(picture), kind};
}

// The cases fix the precedence. Help wins over a complete recognition and over --set-keys. The
// word after --recognize is taken as the picture whatever it looks like, so {"--recognize",
// "--kind"} reads the picture "--kind" and no kind option. --kind, --verbose and --paragraph need
// --recognize beside them, while --set-keys and --where tolerate no other known option but help,
// not even a second --set-keys. Names have to match in full: "--recognizer=a" is unknown, not a
// picture "=a". An unknown argument beside --set-keys is reported as unknown, not as a breach of
// the stand-alone rule.
INSTANTIATE_TEST_SUITE_P(
    Cases, Arguments,
    testing::Values(
        ParseCase{"Help", {"--help"}, CommandLineRequest{Action::Help, {}, 0}, ""},
        ParseCase{"ShortHelp", {"-h"}, CommandLineRequest{Action::Help, {}, 0}, ""},
        ParseCase{"HelpWins",
                  {"--recognize", "a.png", "--help"},
                  CommandLineRequest{Action::Help, {}, 0},
                  ""},
        ParseCase{"Version", {"--version"}, CommandLineRequest{Action::Version, {}, 0}, ""},
        ParseCase{"Picture", {"--recognize", "a.png"}, Recognize("a.png"), ""},
        ParseCase{"PictureWithEquals", {"--recognize=b c.png"}, Recognize("b c.png"), ""},
        ParseCase{"KindAfter", {"--recognize", "a.png", "--kind", "3"}, Recognize("a.png", 3), ""},
        ParseCase{"KindBefore", {"--kind=2", "--recognize", "a.png"}, Recognize("a.png", 2), ""},
        ParseCase{"PictureNamedLikeAnOption", {"--recognize", "--kind"}, Recognize("--kind"), ""},
        ParseCase{"NoPicture", {"--recognize"}, std::nullopt, "--recognize 后面需要图片文件名"},
        ParseCase{"EmptyPicture", {"--recognize="}, std::nullopt, "--recognize 后面需要图片文件名"},
        ParseCase{"KindTooHigh",
                  {"--recognize", "a", "--kind", "4"},
                  std::nullopt,
                  "--kind 后面需要 0 到 3 之间的数字"},
        ParseCase{"KindNegative",
                  {"--recognize", "a", "--kind=-1"},
                  std::nullopt,
                  "--kind 后面需要 0 到 3 之间的数字"},
        ParseCase{"KindNotANumber",
                  {"--recognize", "a", "--kind", "1x"},
                  std::nullopt,
                  "--kind 后面需要 0 到 3 之间的数字"},
        ParseCase{"KindMissing",
                  {"--recognize", "a", "--kind"},
                  std::nullopt,
                  "--kind 后面需要 0 到 3 之间的数字"},
        ParseCase{"KindAlone", {"--kind", "1"}, std::nullopt, "--kind 只能与 --recognize 一起使用"},
        ParseCase{"Verbose",
                  {"--verbose", "--recognize", "a.png"},
                  CommandLineRequest{Action::Recognize, "a.png", 0, true},
                  ""},
        ParseCase{"ShortVerbose",
                  {"--recognize", "a.png", "-v", "--kind", "1"},
                  CommandLineRequest{Action::Recognize, "a.png", 1, true},
                  ""},
        ParseCase{
            "VerboseAlone", {"--verbose"}, std::nullopt, "--verbose 只能与 --recognize 一起使用"},
        ParseCase{"Paragraph",
                  {"--paragraph", "--recognize", "a.png", "--kind", "2"},
                  CommandLineRequest{Action::Recognize, "a.png", 2, false, true},
                  ""},
        ParseCase{"ParagraphAlone",
                  {"--paragraph"},
                  std::nullopt,
                  "--paragraph 只能与 --recognize 一起使用"},
        ParseCase{"Unknown", {"--recognise", "a"}, std::nullopt, "不认识的参数 --recognise"},
        ParseCase{"Stray", {"picture.png"}, std::nullopt, "不认识的参数 picture.png"},
        ParseCase{"PrefixIsNotTheOption",
                  {"--recognizer=a"},
                  std::nullopt,
                  "不认识的参数 --recognizer=a"},
        ParseCase{"SetKeys", {"--set-keys"}, CommandLineRequest{Action::SetKeys, {}, 0}, ""},
        ParseCase{"Where", {"--where"}, CommandLineRequest{Action::Where, {}, 0}, ""},
        ParseCase{"HelpWinsOverSetKeys",
                  {"--set-keys", "--help"},
                  CommandLineRequest{Action::Help, {}, 0},
                  ""},
        ParseCase{"SetKeysWithAPicture",
                  {"--set-keys", "--recognize", "a.png"},
                  std::nullopt,
                  "--set-keys 只能单独使用"},
        ParseCase{"WhereWithVerbose", {"-v", "--where"}, std::nullopt, "--where 只能单独使用"},
        ParseCase{
            "WhereWithKind", {"--where", "--kind", "1"}, std::nullopt, "--where 只能单独使用"},
        ParseCase{
            "SetKeysAndWhere", {"--set-keys", "--where"}, std::nullopt, "--set-keys 只能单独使用"},
        ParseCase{
            "SetKeysTwice", {"--set-keys", "--set-keys"}, std::nullopt, "--set-keys 只能单独使用"},
        ParseCase{
            "SetKeysTakesNoValue", {"--set-keys=abc"}, std::nullopt, "不认识的参数 --set-keys=abc"},
        ParseCase{"KeysAreNeverArguments",
                  {"--set-keys", "Ab3dEf6hIj9kLm2nOp5qRs8t"},
                  std::nullopt,
                  "不认识的参数 Ab3dEf6hIj9kLm2nOp5qRs8t"}));

TEST(CommandLine, HelpAndVersionGoToStdoutRefusalsToStderr) {
    // One pair of streams serves all three runs. Only out is emptied between them; err is not, so
    // anything the version run wrote there would show up in the last comparison.
    std::ostringstream out;
    std::ostringstream err;
    const std::vector<std::string_view> help{"--help"};
    EXPECT_EQ(RunCommandLine("glyphwell", help, out, err), 0);
    // The help is checked by fragments, which leaves the rest of its wording free to change. The
    // program name in them is the first argument of RunCommandLine.
    EXPECT_NE(out.str().find("glyphwell --recognize PICTURE [--kind N] [--verbose]"),
              std::string::npos);
    EXPECT_NE(out.str().find("3  手写文字识别"), std::string::npos);
    EXPECT_NE(out.str().find("glyphwell --set-keys | --where\n"), std::string::npos);
    EXPECT_NE(out.str().find("  --where              print the paths of the Config.ini and "
                             "set.dat in use\n"),
              std::string::npos);
    EXPECT_EQ(err.str(), "");

    out.str("");
    const std::vector<std::string_view> version{"--version"};
    EXPECT_EQ(RunCommandLine("glyphwell", version, out, err), 0);
    // The version is joined to its neighbours as adjacent literals, so the macro has to expand to
    // a string literal; a bare number would not compile.
    EXPECT_EQ(out.str(), "Glyphwell " GLYPHWELL_PROJECT_VERSION "\n");

    out.str("");
    const std::vector<std::string_view> bad{"--frobnicate"};
    // A refusal returns 2, where help and version return 0, and leaves standard output empty, so a
    // caller that reads the output does not mistake the message for a result.
    EXPECT_EQ(RunCommandLine("glyphwell", bad, out, err), 2);
    EXPECT_EQ(out.str(), "");
    // The complaint and the pointer to the help are two lines, and the program name given to the
    // call appears in both.
    EXPECT_EQ(err.str(), "glyphwell: 不认识的参数 --frobnicate\n用法请见 'glyphwell --help'\n");
}

}  // namespace
}  // namespace glyphwell
