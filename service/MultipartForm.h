#pragma once

#include <string>
#include <string_view>

#include "common/LocalDateTime.h"

namespace glyphwell {

// Eight "-" and MMDDYYhhmmsszzz of the given local time: 23 characters.
std::string MultipartBoundary(const LocalDateTime& time);

// "multipart/form-data; boundary=" and the boundary.
std::string TokenRequestContentType(std::string_view boundary);

// The body of the token request: the parts grant_type=client_credentials, client_id and
// client_secret, each text/plain in quoted-printable, then the closing boundary line.
std::string BuildTokenRequestBody(std::string_view boundary, std::u16string_view apiKey,
                                  std::u16string_view secretKey);

}  // namespace glyphwell
