/*
 * Pins down what ReadTokenCache makes of a cache file at a given second count: the token, nothing,
 * or an Error. A table of ReadCase rows drives one parameterized test for the content rules, from
 * encodings and line breaks to the syntax of the time value. The TokenCacheFile tests arrange the
 * file system themselves, for paths that are missing, cannot be opened or have expired; two of
 * them write the file with SaveTokenCache first, so they also check that both sides agree. Reading
 * must leave the file as it was.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "common/Errors.h"
#include "store/LocalClock.h"
#include "store/TokenCache.h"
#include "tests/store/StoreTestSupport.h"

namespace glyphwell {
namespace {

using testing_support::ReadBytes;
using testing_support::StoreTest;
using testing_support::WriteBytes;

// UTF-16 with its byte-order mark, from ASCII or two-byte-in-UTF-8 text (enough here).
std::string Utf16(std::u16string_view text, bool bigEndian) {
    // The mark is U+FEFF in the chosen byte order, so the reader can tell the two orders apart.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Each unit becomes two bytes: U+00E9 gives 00 E9 in big-endian order and E9 00 in
    // little-endian order.
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The table's usual times lie on either side of this: 2000 is still ahead, 5 has passed.
constexpr std::int64_t Now = 1000;

// One row of the table. The rows fill the fields by position, so a change of order here must be
// made in each row too.
struct ReadCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only characters
    // GoogleTest accepts there.
    const char* name;
    std::string bytes;
    std::int64_t now;
    std::optional<std::string> token;  // nothing: the field stays as it is
    std::string error;                 // when not empty, the read fails with this text
};

// Makes a present value even from empty text: Token("") expects a successful read of an empty
// token, which differs from std::nullopt.
std::optional<std::string> Token(const char* text) {
    return std::string(text);
}

class TokenCacheRead : public StoreTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(TokenCacheRead, FollowsTheReaderRules) {
    const ReadCase& c = GetParam();
    const auto file = temp_ / "set.dat";
    WriteBytes(file, c.bytes);
    // Rows with an error compare only the message; their token field plays no part.
    if (!c.error.empty()) {
        try {
            ReadTokenCache(file, c.now);
            FAIL() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.error);
        }
    } else {
        EXPECT_EQ(ReadTokenCache(file, c.now), c.token);
    }
    // Reached after a caught error as well, so a failing read is held to the same rule.
    EXPECT_EQ(ReadBytes(file), c.bytes) << "a read never changes the file";
}

// The message quotes the value exactly as found, spaces and tabs included. A missing time line and
// an empty one both give the text with two adjacent quotes.
const std::string NotInteger(const std::string& value) {
    return "'" + value + "' is not a valid integer value";
}

// A time equal to now counts as passed: at 1000, "time=1000" gives nothing and "time=1001" gives
// the token. Names match in any case, but only at the start of a line with the equals sign right
// after them, and the first such line wins. The number may have leading spaces, one sign and
// leading zeros, and must fit 64 signed bits; anything else is an error even when a token is
// present. Without a mark, the byte E9 reads as Latin-1, while E5 8F 82 is kept as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenCacheRead,
    ::testing::Values(
        ReadCase{"CrLf", "token=abc\r\ntime=2000\r\n", Now, Token("abc"), ""},
        ReadCase{"LoneLf", "token=abc\ntime=2000\n", Now, Token("abc"), ""},
        ReadCase{"LoneCr", "token=abc\rtime=2000\r", Now, Token("abc"), ""},
        ReadCase{"MixedBreaks", "token=abc\n\r\rtime=2000", Now, Token("abc"), ""},
        ReadCase{"NoFinalBreak", "time=2000\r\ntoken=abc", Now, Token("abc"), ""},
        ReadCase{"Utf8Bom", "\xEF\xBB\xBFtoken=abc\r\ntime=2000\r\n", Now, Token("abc"), ""},
        ReadCase{"Utf16LeBom", Utf16(u"token=abc\r\ntime=2000\r\n", false), Now, Token("abc"), ""},
        ReadCase{"Utf16BeBom", Utf16(u"token=\u00e9t\u00e9\r\ntime=2000\r\n", true), Now,
                 Token("\xC3\xA9t\xC3\xA9"), ""},
        ReadCase{"AnsiLatin1", "token=caf\xE9\r\ntime=2000\r\n", Now, Token("caf\xC3\xA9"), ""},
        ReadCase{"AnsiUtf8", "token=\xE5\x8F\x82\r\ntime=2000\r\n", Now, Token("\xE5\x8F\x82"), ""},
        ReadCase{"NamesInAnyCase", "TOKEN=abc\r\nTime=2000\r\n", Now, Token("abc"), ""},
        ReadCase{"TokenValueUntrimmed", "token= a b \r\ntime=2000\r\n", Now, Token(" a b "), ""},
        ReadCase{"TokenValueWithEquals", "token=ab==\r\ntime=2000\r\n", Now, Token("ab=="), ""},
        ReadCase{"NoTokenLineFutureTime", "time=2000\r\n", Now, Token(""), ""},
        ReadCase{"IndentedTokenNameNotFound", " token=abc\r\ntime=2000\r\n", Now, Token(""), ""},
        ReadCase{"FirstTokenLineCounts", "token=one\r\ntoken=two\r\ntime=2000\r\n", Now,
                 Token("one"), ""},
        ReadCase{"FirstTimeLineCountsFuture", "token=abc\r\ntime=2000\r\ntime=5\r\n", Now,
                 Token("abc"), ""},
        ReadCase{"FirstTimeLineCountsPast", "token=abc\r\ntime=5\r\ntime=2000\r\n", Now,
                 std::nullopt, ""},
        ReadCase{"SpacesBeforeDigits", "token=abc\r\ntime=   2000\r\n", Now, Token("abc"), ""},
        ReadCase{"PlusSign", "token=abc\r\ntime=+2000\r\n", Now, Token("abc"), ""},
        ReadCase{"LeadingZeros", "token=abc\r\ntime=0002000\r\n", Now, Token("abc"), ""},
        ReadCase{"NegativeTimeAhead", "token=abc\r\ntime=-5\r\n", -10, Token("abc"), ""},
        ReadCase{"NegativeTimePassed", "token=abc\r\ntime=-5\r\n", Now, std::nullopt, ""},
        ReadCase{"EqualTimeNotLoaded", "token=abc\r\ntime=1000\r\n", Now, std::nullopt, ""},
        ReadCase{"OneSecondAhead", "token=abc\r\ntime=1001\r\n", Now, Token("abc"), ""},
        ReadCase{"LargestTime", "token=abc\r\ntime=9223372036854775807\r\n", Now, Token("abc"), ""},
        ReadCase{"SmallestTime", "token=abc\r\ntime=-9223372036854775808\r\n", Now, std::nullopt,
                 ""},
        ReadCase{"TimeAboveRange", "time=9223372036854775808\r\n", Now, std::nullopt,
                 NotInteger("9223372036854775808")},
        ReadCase{"TimeBelowRange", "time=-9223372036854775809\r\n", Now, std::nullopt,
                 NotInteger("-9223372036854775809")},
        ReadCase{"TimeFarAboveRange", "time=99999999999999999999\r\n", Now, std::nullopt,
                 NotInteger("99999999999999999999")},
        ReadCase{"SpaceAfterDigits", "time=2000 \r\n", Now, std::nullopt, NotInteger("2000 ")},
        ReadCase{"EmptyTime", "token=abc\r\ntime=\r\n", Now, std::nullopt, NotInteger("")},
        ReadCase{"NoTimeLine", "token=abc\r\n", Now, std::nullopt, NotInteger("")},
        ReadCase{"EmptyFile", "", Now, std::nullopt, NotInteger("")},
        ReadCase{"IndentedTimeNameNotFound", "token=abc\r\n time=2000\r\n", Now, std::nullopt,
                 NotInteger("")},
        ReadCase{"SpaceBeforeEquals", "time =2000\r\n", Now, std::nullopt, NotInteger("")},
        ReadCase{"LongerName", "timestamp=2000\r\n", Now, std::nullopt, NotInteger("")},
        ReadCase{"SignOnly", "time=+\r\n", Now, std::nullopt, NotInteger("+")},
        ReadCase{"SpacesOnly", "time=   \r\n", Now, std::nullopt, NotInteger("   ")},
        ReadCase{"TwoSigns", "time=+-5\r\n", Now, std::nullopt, NotInteger("+-5")},
        ReadCase{"SpaceAfterSign", "time=- 5\r\n", Now, std::nullopt, NotInteger("- 5")},
        ReadCase{"Hexadecimal", "time=0x10\r\n", Now, std::nullopt, NotInteger("0x10")},
        ReadCase{"Exponent", "time=1e3\r\n", Now, std::nullopt, NotInteger("1e3")},
        ReadCase{"TabBeforeDigits", "time=\t5\r\n", Now, std::nullopt, NotInteger("\t5")}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return std::string(p.param.name); });

// A fixture without a parameter, for tests that set up the path themselves.
class TokenCacheFile : public StoreTest {};

TEST_F(TokenCacheFile, MissingFileOrFolderLeavesTheFieldAlone) {
    EXPECT_EQ(ReadTokenCache(temp_ / "set.dat", Now), std::nullopt);
    // A folder at the path counts as no file, so it gives nothing and not an error.
    std::filesystem::create_directory(temp_ / "set.dat");
    EXPECT_EQ(ReadTokenCache(temp_ / "set.dat", Now), std::nullopt);
}

TEST_F(TokenCacheFile, UnopenableFileGivesTheOpeningError) {
    // A link to itself cannot be opened, whoever runs the test.
    const auto file = temp_ / "set.dat";
    std::filesystem::create_symlink(file, file);
    try {
        ReadTokenCache(file, Now);
        FAIL() << "no error";
    } catch (const Error& error) {
        // The last sentence is the system's own text for the error that opening gave.
        EXPECT_EQ(error.what(),
                  "Cannot open file \"" + file.string() + "\". Too many levels of symbolic links");
    }
}

TEST_F(TokenCacheFile, UnreadableFileGivesTheOpeningError) {
    if (testing_support::PermissionsAreIgnored()) {
        GTEST_SKIP() << "folder permissions stop neither root nor anyone on Windows";
    }
    const auto file = temp_ / "set.dat";
    // The content is well formed and its time is ahead of Now, so only the opening can fail.
    WriteBytes(file, "time=2000\r\n");
    ::chmod(file.c_str(), 0);
    try {
        ReadTokenCache(file, Now);
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), "Cannot open file \"" + file.string() + "\". Permission denied");
    }
}

// A token stored at 12:00:00 on 1 November 2019 is reused up to 11:59:59 on 29 November.
TEST_F(TokenCacheFile, TokenIsReusedFor28Days) {
    const auto file = temp_ / "set.dat";
    // The expiry written is this moment plus the lifetime. 28 days are 28 * 86400 = 2419200
    // seconds, which leads to 12:00:00 on 29 November.
    const std::int64_t stored = LocalSecondCount({2019, 11, 1, 12, 0, 0, 0});
    SaveTokenCache(file, "24.abc-token", stored + TokenLifetimeSeconds);

    EXPECT_EQ(ReadTokenCache(file, stored), Token("24.abc-token"));
    EXPECT_EQ(ReadTokenCache(file, LocalSecondCount({2019, 11, 29, 11, 59, 59, 0})),
              Token("24.abc-token"));
    // Here now equals the expiry, and the token is no longer given; one second earlier it still
    // was.
    EXPECT_EQ(ReadTokenCache(file, LocalSecondCount({2019, 11, 29, 12, 0, 0, 0})), std::nullopt);
    EXPECT_EQ(ReadTokenCache(file, LocalSecondCount({2020, 1, 1, 0, 0, 0, 0})), std::nullopt);
}

TEST_F(TokenCacheFile, ExpiredFileIsNeitherChangedNorDeleted) {
    const auto file = temp_ / "set.dat";
    // Expiry 5 lies well before Now, so the read below takes the expired path.
    SaveTokenCache(file, "tok", 5);
    const std::string before = ReadBytes(file);
    // The time stamp can show a rewrite with identical bytes, which comparing the content alone
    // would miss.
    const auto modified = std::filesystem::last_write_time(file);
    EXPECT_EQ(ReadTokenCache(file, Now), std::nullopt);
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(std::filesystem::last_write_time(file), modified);
}

}  // namespace
}  // namespace glyphwell
