/*
 * Converts through localtime_r, which fills the caller's struct, not shared storage.
 */
#include "store/LocalTime.h"

namespace glyphwell {

std::tm ToLocalTime(std::time_t moment) {
    std::tm local{};
    localtime_r(&moment, &local);
    return local;
}

}  // namespace glyphwell
