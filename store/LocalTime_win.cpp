/*
 * Converts through localtime_s, which takes the result before the moment.
 */
#include "store/LocalTime.h"

namespace glyphwell {

std::tm ToLocalTime(std::time_t moment) {
    std::tm local{};
    localtime_s(&local, &moment);
    return local;
}

}  // namespace glyphwell
