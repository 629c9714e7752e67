/*
 * Turns a capture request into the one-line message passed between processes and back again.
 * Encoding appends the kind only when one is set; parsing peels the line end, the prefix and the
 * kind field off a view in that order, so whatever is left over at any step makes the message
 * refused.
 */
#include "app/CaptureRequest.h"

#include <charconv>

#include "service/RecognitionKinds.h"

namespace glyphwell {
namespace {

constexpr std::string_view Prefix = "GLYPHWELL 1 CAPTURE";
constexpr std::string_view KindField = " KIND=";

}  // namespace

std::string EncodeCaptureRequest(const CaptureRequest& request) {
    std::string message(Prefix);
    if (request.kind) {
        message += std::string(KindField) + std::to_string(*request.kind);
    }
    return message + "\n";
}

std::optional<CaptureRequest> ParseCaptureRequest(std::string_view message) {
    if (message.size() > MaxRequestBytes || !message.ends_with('\n')) {
        return std::nullopt;
    }
    message.remove_suffix(1);
    if (!message.starts_with(Prefix)) {
        return std::nullopt;
    }
    message.remove_prefix(Prefix.size());
    if (message.empty()) {
        return CaptureRequest{};
    }
    // Extra text straight after the prefix fails here, as does a second line end: "GLYPHWELL 1
    // CAPTURE\n\n" still has "\n" left.
    if (!message.starts_with(KindField)) {
        return std::nullopt;
    }
    // For "GLYPHWELL 1 CAPTURE KIND=2\n" only "2" remains.
    message.remove_prefix(KindField.size());
    int kind = -1;
    const char* end = message.data() + message.size();
    // One to two digits, no sign: what EncodeCaptureRequest writes and nothing else.
    if (message.empty() || message.size() > 2 || message.front() < '0' || message.front() > '9' ||
        std::from_chars(message.data(), end, kind).ptr != end || kind < 0 ||
        kind >= static_cast<int>(RecognitionKinds.size())) {
        return std::nullopt;
    }
    return CaptureRequest{kind};
}

}  // namespace glyphwell
