/*
 * Encodes and recognises one fixed message, compared whole, so a missing newline already makes it
 * another message.
 */
#include "app/ShowWindowRequest.h"

namespace glyphwell {
namespace {

constexpr std::string_view Request = "GLYPHWELL 1 SHOW\n";

}  // namespace

std::string EncodeShowWindowRequest() {
    return std::string(Request);
}

bool IsShowWindowRequest(std::string_view message) {
    return message == Request;
}

}  // namespace glyphwell
