/*
 * Writes and recognises one fixed line from a single constant, so both sides compare the same
 * bytes.
 */
#include "app/SettingsChangedRequest.h"

namespace glyphwell {
namespace {

constexpr std::string_view Request = "GLYPHWELL 1 SETTINGS\n";

}  // namespace

std::string EncodeSettingsChangedRequest() {
    return std::string(Request);
}

bool IsSettingsChangedRequest(std::string_view message) {
    return message == Request;
}

}  // namespace glyphwell
