#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <ctime>

#include "store/LocalClock.h"

namespace glyphwell {
namespace {

struct DayCase {
    int year;
    int month;
    int day;
    std::int64_t days;
};

class DaysSinceEpoch : public testing::TestWithParam<DayCase> {};

TEST_P(DaysSinceEpoch, CountsProlepticGregorianDays) {
    const DayCase& c = GetParam();
    EXPECT_EQ(DaysSince18991230(c.year, c.month, c.day), c.days);
}

INSTANTIATE_TEST_SUITE_P(Anchors, DaysSinceEpoch,
                         testing::Values(DayCase{1899, 12, 30, 0}, DayCase{1899, 12, 31, 1},
                                         DayCase{1900, 1, 1, 2},
                                         DayCase{1900, 3, 1, 61},     // 1900 has no 29 February
                                         DayCase{2000, 3, 1, 36586},  // 2000 has one
                                         DayCase{2019, 11, 1, 43770}, DayCase{2019, 11, 29, 43798},
                                         DayCase{1899, 12, 29, -1}, DayCase{1601, 1, 1, -109205}));

TEST(LocalSecondCount, DropsMillisecondsAndCountsPast32Bits) {
    EXPECT_EQ(LocalSecondCount({2019, 11, 1, 12, 0, 0, 999}), 43770LL * 86400 + 12 * 3600);
    // 03:14:07 on 18 January 1968 is the last second that fits in 32 signed bits.
    EXPECT_EQ(LocalSecondCount({1968, 1, 18, 3, 14, 7, 0}), 2147483647LL);
    EXPECT_EQ(LocalSecondCount({1968, 1, 18, 3, 14, 8, 0}), 2147483648LL);
    EXPECT_EQ(LocalSecondCount({1899, 12, 29, 23, 59, 59, 0}), -1);
}

// The count is local wall-clock time: under a zone eight hours east of UTC it runs eight
// hours ahead of the UTC count. POSIX zone strings need no time-zone database.
struct ZoneCase {
    const char* tz;
    std::int64_t offsetSeconds;
};

class LocalSecondsNowZone : public testing::TestWithParam<ZoneCase> {
protected:
    void TearDown() override {
        ::unsetenv("TZ");
        ::tzset();
    }
};

TEST_P(LocalSecondsNowZone, FollowsTheLocalZone) {
    ::setenv("TZ", GetParam().tz, 1);
    ::tzset();
    constexpr std::int64_t unixEpochDay = 25569;  // 1 January 1970
    // The clock the program reads: std::time can lag it by a few milliseconds (a coarse
    // clock), so near a second's turn it would still give the second before.
    const auto seconds = [] {
        return static_cast<std::int64_t>(
                   std::chrono::system_clock::to_time_t(std::chrono::system_clock::now())) +
               unixEpochDay * 86400;
    };
    const std::int64_t before = seconds();
    const std::int64_t local = LocalSecondsNow();
    const std::int64_t after = seconds();
    EXPECT_GE(local - GetParam().offsetSeconds, before);
    EXPECT_LE(local - GetParam().offsetSeconds, after);
}

INSTANTIATE_TEST_SUITE_P(Zones, LocalSecondsNowZone,
                         testing::Values(ZoneCase{"UTC0", 0}, ZoneCase{"CST-8", 8 * 3600},
                                         ZoneCase{"EST+5", -5 * 3600}));

}  // namespace
}  // namespace glyphwell
