#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace glyphwell::test {

// Repeatable noise: the same seed gives the same bytes.
inline std::vector<std::uint8_t> RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

}  // namespace glyphwell::test
