/*
 * Round-trips values through ProtectValue and UnprotectValue on Windows and expects clear or
 * altered input to come back unchanged. The tests prepare no folder and no key, because
 * CryptProtectData ties the result to the current user. They therefore look only at the text that
 * goes in and comes out.
 */
#include <gtest/gtest.h>

#include <string>

#include "store/DataProtection.h"
#include "tests/support/UnderWine.h"

// The Windows protection (CryptProtectData for the current user): the Linux file's tests
// are about the per-user key file, which Windows does not have.
namespace glyphwell {
namespace {

class WindowsRoundTrip : public ::testing::TestWithParam<std::string> {};

TEST_P(WindowsRoundTrip, GivesBackTheClearText) {
    const std::string stored = ProtectValue(GetParam());
    EXPECT_NE(stored, GetParam());
    // The search gives npos only if each character is in the base64 alphabet or is '='.
    EXPECT_EQ(stored.find_first_not_of(
                  "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos)
        << stored;
    EXPECT_EQ(UnprotectValue(stored), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Values, WindowsRoundTrip,
                         ::testing::Values(std::string("a"), std::string("参数 and spaces "),
                                           std::string("with\0nul", 8), std::string(5000, 'z')));

TEST(WindowsProtection, EmptyStaysEmptyAndClearValuesAreReadAsTheyStand) {
    EXPECT_EQ(ProtectValue(""), "");
    // The first two values are also valid base64, so a successful decode alone must not make a
    // value count as protected.
    for (const std::string clear : {"0123456789abcdefghijABCDEFGHIJkl", "QUJD", "not base64!"}) {
        EXPECT_EQ(UnprotectValue(clear), clear);
    }
}

TEST(WindowsProtection, ChangedValueIsReadAsItStands) {
    if (testing::RunningUnderWine()) {
        GTEST_SKIP() << "Wine's CryptUnprotectData accepts some altered blobs that Windows "
                        "refuses; only Windows can judge this";
    }
    const std::string stored = ProtectValue("the secret key");
    // The last position never falls on padding, which takes up at most the final two characters.
    for (const std::size_t at : {std::size_t{0}, stored.size() / 2, stored.size() - 3}) {
        std::string changed = stored;
        changed[at] = changed[at] == 'A' ? 'B' : 'A';
        EXPECT_EQ(UnprotectValue(changed), changed) << "changed at " << at;
    }
}

}  // namespace
}  // namespace glyphwell
