/*
 * Runs tables of INI texts through FindProfileValue and SetProfileValue, which work on strings, so
 * no file is involved. A lookup gives an optional, which keeps a missing key apart from a key with
 * an empty value. Each edit in the table is compared byte for byte with the expected text and then
 * looked up again, so both functions must agree on what a section, a key and a value are.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "store/IniEditor.h"

namespace glyphwell {
namespace {

constexpr const char* Section = "参数";

// The name becomes part of the test's name, so it must be unique in its table and consist of
// letters, digits or underscores. A value of nullopt stands for a section or key that is not
// found.
struct FindCase {
    const char* name;
    const char* text;
    const char* section;
    const char* key;
    std::optional<std::string> value;
};

class IniFind : public testing::TestWithParam<FindCase> {};

TEST_P(IniFind, ReadsLikeTheProfileApi) {
    const FindCase& c = GetParam();
    EXPECT_EQ(FindProfileValue(c.text, c.section, c.key), c.value);
}

// Makes a present value, so that Value("") stands apart from std::nullopt in the table.
std::optional<std::string> Value(const char* text) {
    return std::string(text);
}

// Spaces and tabs around names and values are dropped: "  AppID  =  a b \t" gives "a b". One
// matching pair of quotes goes too, while a lone or unmatched quote stays. The first '=' splits
// the line, so SecretKey=QUJD== gives QUJD==. Of repeated sections or keys the first one counts. A
// line ahead of the first header, behind ';' or without '=' is no entry, and a byte order mark
// does not hide the header after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniFind,
    testing::Values(
        FindCase{"Plain", "[参数]\r\nAppID=abc\r\n", Section, "AppID", Value("abc")},
        FindCase{"NoFinalBreak", "[参数]\r\nAppID=abc", Section, "AppID", Value("abc")},
        FindCase{"LfFile", "[参数]\nAppID=abc\nSecretKey=s\n", Section, "SecretKey", Value("s")},
        FindCase{"NamesIgnoreCase", "[Settings]\nappid=x\n", "SETTINGS", "AppID", Value("x")},
        FindCase{"SpacesTrimmed", "[参数]\r\n  AppID  =  a b \t\r\n", Section, "AppID",
                 Value("a b")},
        FindCase{"IndentedHeader", "  [ 参数 ]  \r\nAppID=x\r\n", Section, "AppID", Value("x")},
        FindCase{"DoubleQuotesStripped", "[参数]\r\nAppID=\"a b\"\r\n", Section, "AppID",
                 Value("a b")},
        FindCase{"SingleQuotesStripped", "[参数]\r\nAppID='a'\r\n", Section, "AppID", Value("a")},
        FindCase{"EmptyQuotes", "[参数]\r\nAppID=\"\"\r\n", Section, "AppID", Value("")},
        FindCase{"UnmatchedQuotesKept", "[参数]\r\nAppID=\"a'\r\n", Section, "AppID",
                 Value("\"a'")},
        FindCase{"LoneQuoteKept", "[参数]\r\nAppID=\"\r\n", Section, "AppID", Value("\"")},
        FindCase{"EqualsInValue", "[参数]\r\nSecretKey=QUJD==\r\n", Section, "SecretKey",
                 Value("QUJD==")},
        FindCase{"EmptyValue", "[参数]\r\nAppID=\r\n", Section, "AppID", Value("")},
        FindCase{"FirstKeyLineCounts", "[参数]\r\nAppID=1\r\nAppID=2\r\n", Section, "AppID",
                 Value("1")},
        FindCase{"FirstSectionCounts", "[参数]\r\nAppID=1\r\n[参数]\r\nAppID=2\r\n", Section,
                 "AppID", Value("1")},
        FindCase{"Utf8BomBeforeHeader", "\xEF\xBB\xBF[参数]\r\nAppID=x\r\n", Section, "AppID",
                 Value("x")},
        FindCase{"MissingSection", "[Other]\r\nAppID=x\r\n", Section, "AppID", std::nullopt},
        FindCase{"MissingKey", "[参数]\r\nSecretKey=x\r\n", Section, "AppID", std::nullopt},
        FindCase{"KeyInAnotherSection", "[参数]\r\n[Other]\r\nAppID=x\r\n", Section, "AppID",
                 std::nullopt},
        FindCase{"KeyBeforeAnySection", "AppID=x\r\n[参数]\r\n", Section, "AppID", std::nullopt},
        FindCase{"CommentedOut", "[参数]\r\n;AppID=x\r\n", Section, "AppID", std::nullopt},
        FindCase{"LineWithoutEquals", "[参数]\r\nAppID\r\n", Section, "AppID", std::nullopt},
        FindCase{"LongerKeyName", "[参数]\r\nAppIDs=x\r\n", Section, "AppID", std::nullopt},
        FindCase{"EmptyText", "", Section, "AppID", std::nullopt}),
    [](const testing::TestParamInfo<FindCase>& p) { return std::string(p.param.name); });

// Both before and after are whole texts. The section is no field, since the test passes Section
// for each case.
struct SetCase {
    const char* name;
    const char* before;
    const char* key;
    const char* value;
    const char* after;
};

class IniSet : public testing::TestWithParam<SetCase> {};

TEST_P(IniSet, ChangesOnlyWhatItMust) {
    const SetCase& c = GetParam();
    const std::string after = SetProfileValue(c.before, Section, c.key, c.value);
    EXPECT_EQ(after, c.after);
    // Reading trims spaces and strips matching quotes, so the table keeps to values that neither
    // of these changes.
    EXPECT_EQ(FindProfileValue(after, Section, c.key), std::string(c.value));
}

// A replacement keeps the line up to its '=' and rewrites the rest: "  appid = old  " becomes "
// appid =new". A missing key goes after the last non-blank line of its section, ahead of the blank
// lines before [Tail]; a missing section goes at the end of the text. A last line without a break
// gets one before something is added after it, but not when it is itself replaced. New lines take
// the break the text already uses, and CRLF where there is none, as in an empty text or a lone
// byte order mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniSet,
    testing::Values(
        SetCase{"NewText", "", "AppID", "abc", "[参数]\r\nAppID=abc\r\n"},
        SetCase{"ReplaceKeepsEverythingElse",
                "; settings\r\n[Other]\r\nA = 1\r\n\r\n[参数]\r\nAppID=old\r\nSecretKey=s\r\n"
                "\r\n[Tail]\r\nAppID=tail\r\n",
                "AppID", "new",
                "; settings\r\n[Other]\r\nA = 1\r\n\r\n[参数]\r\nAppID=new\r\nSecretKey=s\r\n"
                "\r\n[Tail]\r\nAppID=tail\r\n"},
        SetCase{"ReplaceKeepsKeySpellingAndIndent", "[参数]\r\n  appid = old  \r\nX=1\r\n", "AppID",
                "new", "[参数]\r\n  appid =new\r\nX=1\r\n"},
        SetCase{"ReplaceLastLineWithoutBreak", "[参数]\r\nAppID=old", "AppID", "new",
                "[参数]\r\nAppID=new"},
        SetCase{"ReplaceWithEmpty", "[参数]\r\nAppID=old\r\n", "AppID", "", "[参数]\r\nAppID=\r\n"},
        SetCase{"MissingKeyAfterLastLineOfSection",
                "[参数]\r\nAppID=a\r\n\r\n\r\n[Tail]\r\nB=2\r\n", "SecretKey", "s",
                "[参数]\r\nAppID=a\r\nSecretKey=s\r\n\r\n\r\n[Tail]\r\nB=2\r\n"},
        SetCase{"MissingKeyInEmptySection", "[参数]\r\n[Tail]\r\n", "AppID", "a",
                "[参数]\r\nAppID=a\r\n[Tail]\r\n"},
        SetCase{"MissingKeyAtEndWithoutBreak", "[参数]\r\nAppID=a", "SecretKey", "s",
                "[参数]\r\nAppID=a\r\nSecretKey=s\r\n"},
        SetCase{"MissingSectionAppended", "[Other]\r\nA=1\r\n\r\n", "AppID", "x",
                "[Other]\r\nA=1\r\n\r\n[参数]\r\nAppID=x\r\n"},
        SetCase{"MissingSectionAfterTextWithoutBreak", "[Other]\r\nA=1", "AppID", "x",
                "[Other]\r\nA=1\r\n[参数]\r\nAppID=x\r\n"},
        SetCase{"LfFileStaysLf", "[参数]\nAppID=a\n", "SecretKey", "s",
                "[参数]\nAppID=a\nSecretKey=s\n"},
        SetCase{"LfFileNewSection", "# lf\n", "AppID", "x", "# lf\n[参数]\nAppID=x\n"},
        SetCase{"BomKept", "\xEF\xBB\xBF[参数]\r\nAppID=old\r\n", "AppID", "new",
                "\xEF\xBB\xBF[参数]\r\nAppID=new\r\n"},
        SetCase{"BomOnly", "\xEF\xBB\xBF", "AppID", "x", "\xEF\xBB\xBF[参数]\r\nAppID=x\r\n"},
        SetCase{"Base64Value", "[参数]\r\nSecretKey=\r\n", "SecretKey",
                "R1dQAQ+/ab==", "[参数]\r\nSecretKey=R1dQAQ+/ab==\r\n"}),
    [](const testing::TestParamInfo<SetCase>& p) { return std::string(p.param.name); });

// A break kept in the value would start a new line and open an [Other] section. CR and LF are both
// dropped, so the value ends up as a[Other]b on one line, where the brackets open nothing.
TEST(IniSetValue, LineBreaksInTheValueCannotMakeLines) {
    const std::string after = SetProfileValue("", Section, "AppID", "a\r\n[Other]\nb");
    EXPECT_EQ(after, "[参数]\r\nAppID=a[Other]b\r\n");
}

TEST(IniSetValue, ReadsBackWhatItWrote) {
    std::string text = "[Other]\nA=1\n";
    text = SetProfileValue(text, Section, "AppID", "id-1");
    text = SetProfileValue(text, Section, "SecretKey", "s==");
    // This replaces the line from the first call, so AppID stays ahead of SecretKey and does not
    // appear twice. The new section also follows the LF breaks of the starting text.
    text = SetProfileValue(text, Section, "AppID", "id-2");
    EXPECT_EQ(text, "[Other]\nA=1\n[参数]\nAppID=id-2\nSecretKey=s==\n");
    EXPECT_EQ(FindProfileValue(text, Section, "AppID"), "id-2");
    EXPECT_EQ(FindProfileValue(text, Section, "SecretKey"), "s==");
    EXPECT_EQ(FindProfileValue(text, "Other", "A"), "1");
}

}  // namespace
}  // namespace glyphwell
