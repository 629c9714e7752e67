/*
 * Turns local calendar time into one count of seconds that can be compared and added to. The
 * current moment passes from the system clock through ToLocalTime into calendar fields, and from
 * there into days and seconds. No UTC offset is kept, so the count jumps whenever the local clock
 * is shifted.
 */
#include "store/LocalClock.h"

#include <chrono>
#include <ctime>

#include "store/LocalTime.h"

namespace glyphwell {

std::int64_t DaysSince18991230(int year, int month, int day) {
    using namespace std::chrono;
    constexpr sys_days epoch = sys_days{December / 30 / 1899};
    const sys_days date = sys_days{std::chrono::year{year} / static_cast<unsigned>(month) /
                                   static_cast<unsigned>(day)};
    return (date - epoch).count();
}

std::int64_t LocalSecondCount(const LocalDateTime& time) {
    // One minute and five seconds into 1 January 1900 is day 2, so the count is 2 * 86400 + 65 =
    // 172865.
    return DaysSince18991230(time.year, time.month, time.day) * 86400 +
           static_cast<std::int64_t>(time.hour) * 3600 + time.minute * 60 + time.second;
}

LocalDateTime LocalNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t seconds = system_clock::to_time_t(now);
    const std::tm local = ToLocalTime(seconds);
    LocalDateTime result;
    // std::tm counts years from 1900 and months from 0.
    result.year = local.tm_year + 1900;
    result.month = local.tm_mon + 1;
    result.day = local.tm_mday;
    result.hour = local.tm_hour;
    result.minute = local.tm_min;
    result.second = local.tm_sec > 59 ? 59 : local.tm_sec;  // a leap second reads as :59
    result.millisecond =
        static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return result;
}

std::int64_t LocalSecondsNow() {
    return LocalSecondCount(LocalNow());
}

}  // namespace glyphwell
