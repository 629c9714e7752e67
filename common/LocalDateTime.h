#pragma once

namespace glyphwell {

// A local wall-clock reading, broken down. The defaults are day 0 of the local second count
// (30 December 1899, midnight).
struct LocalDateTime {
    int year = 1899;
    int month = 12;  // 1..12
    int day = 30;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

}  // namespace glyphwell
