#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace glyphwell {

// The access token of a token reply (UTF-8 text), read by a fixed text search:
// nullopt when "access_token" does not occur at all. Otherwise, within the 255
// UTF-16 code units that start at the first "access_token": past the first ":" (if
// any), past the next quotation mark (if any), up to the following quotation mark;
// the empty token when that closing mark is missing and the reply ends within the
// window; nullopt when it is missing because the reply goes on past the window (a token
// longer than 239 characters). Escapes are not decoded.
std::optional<std::string> ExtractAccessToken(std::string_view replyUtf8);

}  // namespace glyphwell
