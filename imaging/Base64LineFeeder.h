#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "common/Base64Layout.h"

namespace glyphwell::base64 {

// Cuts a stream of byte runs into whole 57-byte lines for a line encoder, so that input
// held in pieces (a file image's header and rows) is encoded without being joined first.
// Lines inside a run are passed straight from it; only a line that straddles two runs is
// put together in a small carry buffer.
template <class Lines>  // void lines(const std::uint8_t* in, std::size_t lineCount)
class LineFeeder {
public:
    explicit LineFeeder(Lines& lines) : lines_(lines) {}

    void operator()(const std::uint8_t* data, std::size_t length) {
        if (carried_ > 0) {
            const std::size_t take = std::min(length, LineBytes - carried_);
            std::memcpy(carry_.data() + carried_, data, take);
            carried_ += take;
            data += take;
            length -= take;
            if (carried_ < LineBytes) {
                return;
            }
            lines_(carry_.data(), 1);
            carried_ = 0;
        }
        const std::size_t whole = length / LineBytes;
        if (whole > 0) {
            lines_(data, whole);
        }
        carried_ = length - whole * LineBytes;
        std::memcpy(carry_.data(), data + whole * LineBytes, carried_);
    }

    // The bytes after the last whole line: fewer than 57.
    std::span<const std::uint8_t> Rest() const { return {carry_.data(), carried_}; }

private:
    Lines& lines_;
    std::array<std::uint8_t, LineBytes> carry_{};
    std::size_t carried_ = 0;
};

}  // namespace glyphwell::base64
