#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/Errors.h"
#include "imaging/PreviewBitmap.h"

namespace glyphwell::fuzz {

// Below the program's own limit, so that mutated headers claiming large (but allowed)
// pictures do not make every run allocate and fill a gigabyte; the check is the same code.
inline constexpr std::uint64_t PixelLimit = std::uint64_t{1} << 22;

// Any bytes must decode into a consistent bitmap or be refused with an Error; anything
// else (a crash, another exception, a leak, a sanitizer report) is a finding.
template <typename Decode>
int DecodeOne(Decode decode, const std::uint8_t* data, std::size_t size) {
    try {
        const PreviewBitmap bitmap = decode(std::span<const std::uint8_t>(data, size), PixelLimit);
        if (bitmap.pixels.size() != bitmap.Stride() * static_cast<std::size_t>(bitmap.height) ||
            bitmap.IsEmpty()) {
            __builtin_trap();
        }
    } catch (const Error&) {
    }
    return 0;
}

}  // namespace glyphwell::fuzz
