/*
 * Counts the processors in this process's affinity mask, so a restricted process gets a smaller
 * number.
 */
#include <windows.h>

#include <algorithm>
#include <bitset>
#include <thread>

#include "localocr/EngineThreads.h"

namespace glyphwell {

unsigned UsableCores() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return static_cast<unsigned>(std::bitset<sizeof(DWORD_PTR) * 8>(process).count());
    }
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace glyphwell
