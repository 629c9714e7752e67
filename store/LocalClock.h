#pragma once

#include <cstdint>

#include "common/LocalDateTime.h"

namespace glyphwell {

// A token is reused for 28 days after it was stored.
inline constexpr std::int64_t TokenLifetimeSeconds = 28 * 86400;

// One reading of the local wall clock.
LocalDateTime LocalNow();

// Whole days from 30 December 1899 (day 0) to the date, proleptic Gregorian calendar.
std::int64_t DaysSince18991230(int year, int month, int day);

// days * 86400 + hour * 3600 + minute * 60 + second; milliseconds dropped.
std::int64_t LocalSecondCount(const LocalDateTime& time);

// The local second count of the present moment, from one reading of the clock.
std::int64_t LocalSecondsNow();

}  // namespace glyphwell
