/*
 * Feeds ReadKeys in-memory streams and checks the two keys it returns or the message of the Error
 * it throws. The table of piped cases passes a null prompter and covers line splitting, trimming,
 * length and input that ends early. The terminal tests pass a RecordingPrompts instead and compare
 * the recorded calls, because there the order of asking, hiding and showing matters as much as the
 * keys.
 */
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/KeyEntry.h"
#include "common/Errors.h"

namespace glyphwell {
namespace {

// Piped input: what it holds, and the keys read from it (nothing: refused with the message).
struct KeysCase {
    // Doubles as the test's name through CaseName, so it has to be unique in the table and hold
    // only letters, digits and underscores, as GoogleTest requires.
    const char* label;
    std::string input;
    std::optional<Credentials> keys;
    std::string error;
};

// GoogleTest finds this by argument-dependent lookup and prints the label for a case instead of
// the raw bytes of the struct.
void PrintTo(const KeysCase& c, std::ostream* os) {
    *os << c.label;
}

std::string CaseName(const testing::TestParamInfo<KeysCase>& info) {
    return info.param.label;
}

const std::string EndedBeforeAppId =
    "--set-keys 从标准输入依次读取 AppID 和 SecretKey，各占一行：输入在 AppID 那一行之前就结束了";
const std::string EndedBeforeSecretKey =
    "--set-keys 从标准输入依次读取 AppID 和 SecretKey，各占一行：输入在 SecretKey "
    "那一行之前就结束了";
const std::string TooLong = "--set-keys：标准输入中有一行超过 4096 字节，不可能是密钥";

constexpr const char* AppId = "Ab3dEf6hIj9kLm2nOp5qRs8t";
constexpr const char* Secret = "Zy1xWv4uTs7rQp0oNm3lKj6iHg9fEd2c";

class PipedKeys : public testing::TestWithParam<KeysCase> {};

TEST_P(PipedKeys, AreReadOrRefused) {
    std::istringstream in(GetParam().input);
    if (!GetParam().keys) {
        try {
            ReadKeys(in, nullptr);
            FAIL() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), GetParam().error);
        }
        return;
    }
    const Credentials keys = ReadKeys(in, nullptr);
    EXPECT_EQ(keys.appId, GetParam().keys->appId);
    EXPECT_EQ(keys.secretKey, GetParam().keys->secretKey);
}

const std::string Id(AppId);
const std::string Key(Secret);

// Outer blanks, a CR and a leading byte order mark are stripped, but spaces inside a key stay. An
// empty AppID line changes what a missing second line means: a lone line end gives two empty keys,
// while a filled AppID with nothing after it is refused. The length limit is inclusive: 4096 bytes
// pass and 4097 fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, PipedKeys,
    testing::Values(
        KeysCase{"TwoLines", Id + "\n" + Key + "\n", Credentials{Id, Key}, ""},
        KeysCase{"CrLf", Id + "\r\n" + Key + "\r\n", Credentials{Id, Key}, ""},
        KeysCase{"LastLineUnended", Id + "\n" + Key, Credentials{Id, Key}, ""},
        KeysCase{"BlanksAround", " \t" + Id + "  \n\t" + Key + " \r\n", Credentials{Id, Key}, ""},
        KeysCase{"ByteOrderMark", "\xEF\xBB\xBF" + Id + "\n" + Key + "\n", Credentials{Id, Key},
                 ""},
        KeysCase{"MoreLinesAreLeft", Id + "\n" + Key + "\nthird\n", Credentials{Id, Key}, ""},
        KeysCase{"InnerSpacesKept", "a b\nc  d\n", Credentials{"a b", "c  d"}, ""},
        KeysCase{"EmptyAppIdAlone", "\n", Credentials{"", ""}, ""},
        KeysCase{"EmptyAppIdAndSecret", "\n" + Key + "\n", Credentials{"", Key}, ""},
        KeysCase{"BlankAppId", "  \r\n", Credentials{"", ""}, ""},
        KeysCase{"EmptySecretLine", Id + "\n\n", Credentials{Id, ""}, ""},
        KeysCase{"LongestLine", std::string(4096, 'k') + "\n" + Key,
                 Credentials{std::string(4096, 'k'), Key}, ""},
        KeysCase{"NoInput", "", std::nullopt, EndedBeforeAppId},
        KeysCase{"NoSecretLine", Id + "\n", std::nullopt, EndedBeforeSecretKey},
        KeysCase{"NoSecretAfterAnUnendedAppId", Id, std::nullopt, EndedBeforeSecretKey},
        KeysCase{"LineTooLong", Id + "\n" + std::string(4097, 'k') + "\n", std::nullopt, TooLong}),
    CaseName);

// A terminal that records what it is asked to do, and whether typing was hidden when each
// line was taken from the input.
class RecordingPrompts final : public KeyPrompts {
public:
    // The mark shows the state at the moment of the call. The prompt itself ends in a space, so a
    // hidden one is recorded with two spaces before the bracket.
    void Ask(std::string_view prompt) override {
        events.push_back("ask " + std::string(prompt) + (hidden ? " (hidden)" : ""));
    }
    void HideTyping() override {
        hidden = true;
        events.emplace_back("hide");
    }
    void ShowTyping() override {
        hidden = false;
        events.emplace_back("show");
    }

    bool hidden = false;
    std::vector<std::string> events;
};

TEST(TerminalKeys, SecretIsAskedForWithTypingHiddenFirst) {
    std::istringstream in(Id + "\n" + Key + "\n");
    RecordingPrompts prompts;
    const Credentials keys = ReadKeys(in, &prompts);
    EXPECT_EQ(keys.appId, Id);
    EXPECT_EQ(keys.secretKey, Key);
    // Hiding has to come before the second prompt, or the first characters typed in reply could
    // still be echoed.
    EXPECT_EQ(prompts.events, (std::vector<std::string>{"ask AppID: ", "hide",
                                                        "ask SecretKey:  (hidden)", "show"}));
}

TEST(TerminalKeys, TypingIsShownAgainWhenTheInputEndsAtTheSecret) {
    std::istringstream in(Id + "\n");
    RecordingPrompts prompts;
    EXPECT_THROW(ReadKeys(in, &prompts), Error);
    // The flag starts out false, so it alone would pass if typing had never been hidden; the last
    // event proves that ShowTyping ran although ReadKeys threw.
    EXPECT_FALSE(prompts.hidden);
    EXPECT_EQ(prompts.events.back(), "show");
}

TEST(TerminalKeys, NoSecretIsAskedForWhenTheInputEndsAtTheAppId) {
    std::istringstream in("");
    RecordingPrompts prompts;
    EXPECT_THROW(ReadKeys(in, &prompts), Error);
    EXPECT_EQ(prompts.events, (std::vector<std::string>{"ask AppID: "}));
}

}  // namespace
}  // namespace glyphwell
