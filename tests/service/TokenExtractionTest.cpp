/*
 * Pins down how the access token is cut out of a token reply. The search finds the first
 * "access_token", looks at no more than 255 UTF-16 units from there, and takes the text between
 * the next two quotation marks, past the colon if there is one. Nothing is unescaped, so an
 * escaped quote ends the token too.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "service/TokenExtraction.h"

namespace glyphwell {
namespace {

struct TokenCase {
    const char* label;
    std::string reply;
    // No value means no token could be read; an empty string means the key was found but its value
    // was empty or had no complete pair of quotes.
    std::optional<std::string> token;
};

void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << c.label;
}

class AccessToken : public testing::TestWithParam<TokenCase> {};

TEST_P(AccessToken, IsReadFromTheReply) {
    EXPECT_EQ(ExtractAccessToken(GetParam().reply), GetParam().token);
}

// Repeats a whole piece, which may be several bytes long: 119 emoji are 476 bytes but 238 UTF-16
// units.
std::string Repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += piece;
    }
    return out;
}

const std::string Typical =
    "24.6c5e1ff1e1b4e5d3c0d5b9a1c2f3e4d5.2592000.1572611200.282335-17654321";

// The limit follows from the sum: 12 units of key, 3 for the quote, colon and quote, 239 of token
// and the closing quote make 255. One more unit pushes the closing quote out of the window and
// there is no token. The unclosed row with 240 also ends at 255, but there the reply itself stops,
// nothing is cut off, and the result is empty.
INSTANTIATE_TEST_SUITE_P(
    Values, AccessToken,
    testing::Values(
        TokenCase{"Typical",
                  "{\"refresh_token\":\"25.abc\",\"expires_in\":2592000,\"session_key\":\"9mzd\","
                  "\"access_token\":\"" +
                      Typical + "\",\"scope\":\"public brain_ocr\"}",
                  Typical},
        TokenCase{"SpaceAfterColon", "{\"access_token\": \"abc\"}", "abc"},
        TokenCase{"SpacesAroundColon", "{\"access_token\" :  \"abc\" }", "abc"},
        TokenCase{"Length239", "{\"access_token\":\"" + Repeat("t", 239) + "\"}", Repeat("t", 239)},
        // Longer tokens cannot be read whole: no token, not the empty one.
        TokenCase{"Length240", "{\"access_token\":\"" + Repeat("t", 240) + "\"}", std::nullopt},
        TokenCase{"OneMegabyte", "{\"access_token\":\"" + Repeat("t", 1 << 20) + "\"}",
                  std::nullopt},
        TokenCase{"UnclosedUpToTheWindowsEnd", "{\"access_token\":\"" + Repeat("t", 240), ""},
        TokenCase{"FirstInsideAnotherValue",
                  "{\"hint\":\"access_token: later\",\"access_token\":\"real\"}", ","},
        TokenCase{"NoColon", "access_token=\"abc\"", "abc"},
        TokenCase{"NoQuotes", "access_token:abc", ""},
        TokenCase{"NoClosingQuote", "{\"access_token\":\"abc", ""},
        TokenCase{"EmptyValue", "{\"access_token\":\"\"}", ""},
        TokenCase{"EscapesNotDecoded", "{\"access_token\":\"a\\\\b\\\"c\"}", "a\\\\b\\"},
        TokenCase{"NonAsciiBefore", "{\"说明\":\"令牌\",\"access_token\":\"abc\"}", "abc"},
        TokenCase{"NonAsciiToken", "{\"access_token\":\"令牌\"}", "令牌"},
        // The window counts UTF-16 code units, not bytes (3 bytes, 1 unit each)...
        TokenCase{"WindowInUnitsNotBytes", "access_token" + Repeat("中", 200) + "\":\"abc\"",
                  "abc"},
        // ...and not code points either (4 bytes, 2 units each): 12 + 238 + 5 = 255.
        TokenCase{"SurrogatePairsFit", "access_token" + Repeat("😀", 119) + "\":\"x\"", "x"},
        TokenCase{"SurrogatePairsOverflow", "access_token" + Repeat("😀", 120) + "\":\"x\"",
                  std::nullopt},
        TokenCase{"Missing", "{\"error\":\"invalid_client\"}", std::nullopt},
        TokenCase{"CaseSensitive", "{\"Access_Token\":\"abc\"}", std::nullopt},
        TokenCase{"EmptyReply", "", std::nullopt}),
    [](const testing::TestParamInfo<TokenCase>& caseInfo) {
        return std::string(caseInfo.param.label);
    });

}  // namespace
}  // namespace glyphwell
