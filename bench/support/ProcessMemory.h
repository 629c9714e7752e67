#pragma once

// The process's resident memory as Linux reports it, for the benchmarks' memory goals.
#include <fstream>
#include <string>
#include <string_view>

namespace glyphwell::bench {

// A field of /proc/self/status (VmRSS, VmHWM), in bytes.
inline double StatusBytes(std::string_view field) {
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with(prefix)) {
            return std::stod(line.substr(prefix.size())) * 1024.0;
        }
    }
    return 0;
}

// The peak resident size (VmHWM), in bytes.
inline double PeakResidentBytes() {
    return StatusBytes("VmHWM");
}

// Writing 5 to clear_refs starts the peak resident size afresh from the present size.
inline void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace glyphwell::bench
