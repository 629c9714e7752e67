#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace glyphwell {

// What `glyphwell FILE` asks of the running instance: open FILE in its window and bring
// the window forward. One line over the same local socket as the capture request:
// "GLYPHWELL 1 OPEN " and the absolute path's bytes, "%" and two upper-case hex digits
// standing for every byte outside printable ASCII and for "%" itself (so a path may hold
// spaces, line ends and any UTF-8).
struct OpenRequest {
    std::string file;  // an absolute path, UTF-8 (the system's bytes on Linux)

    friend bool operator==(const OpenRequest&, const OpenRequest&) = default;
};

// The longest path handed over (bytes before encoding), and the longest line that can carry it.
inline constexpr std::size_t MaxOpenPathBytes = 4096;
inline constexpr std::size_t MaxOpenRequestBytes = 17 + 3 * MaxOpenPathBytes + 1;

[[nodiscard]] std::string EncodeOpenRequest(const OpenRequest& request);

// The request of a message, or nothing for anything else (another version, an empty or
// relative path, a badly encoded byte, a zero byte, more or less than one line, a path
// longer than MaxOpenPathBytes): such a message is ignored.
[[nodiscard]] std::optional<OpenRequest> ParseOpenRequest(std::string_view message);

}  // namespace glyphwell
