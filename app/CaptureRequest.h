#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace glyphwell {

// What `glyphwell --capture [--kind N]` asks of the running instance, as one line over its
// local socket: "GLYPHWELL 1 CAPTURE\n", or "GLYPHWELL 1 CAPTURE KIND=N\n". The number
// after the product's name is the message's version.
struct CaptureRequest {
    std::optional<int> kind;  // an index of RecognitionKinds; none: the window's choice

    friend bool operator==(const CaptureRequest&, const CaptureRequest&) = default;
};

// No request is longer; the instance reads no more than this from a connection.
inline constexpr std::size_t MaxRequestBytes = 64;

[[nodiscard]] std::string EncodeCaptureRequest(const CaptureRequest& request);

// The request of a message, or nothing for anything else (another version, a kind out of
// range, more or less than one line, more than MaxRequestBytes): such a message is ignored.
[[nodiscard]] std::optional<CaptureRequest> ParseCaptureRequest(std::string_view message);

}  // namespace glyphwell
