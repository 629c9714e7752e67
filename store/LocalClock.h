#pragma once

#include <cstdint>

namespace glyphwell {

// A token is reused for 28 days after it was stored.
inline constexpr std::int64_t TokenLifetimeSeconds = 28 * 86400;

struct LocalDateTime {
    int year = 1899;
    int month = 12;  // 1..12
    int day = 30;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// One reading of the local wall clock.
LocalDateTime LocalNow();

// Whole days from 30 December 1899 (day 0) to the date, proleptic Gregorian calendar.
std::int64_t DaysSince18991230(int year, int month, int day);

// days * 86400 + hour * 3600 + minute * 60 + second; milliseconds dropped.
std::int64_t LocalSecondCount(const LocalDateTime& time);

// The local second count of the present moment, from one reading of the clock.
std::int64_t LocalSecondsNow();

}  // namespace glyphwell
