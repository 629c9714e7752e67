#include "service/MultipartForm.h"

#include <cstdio>

#include "service/QuotedPrintable.h"

namespace glyphwell {
namespace {

void AppendPart(std::string& body, std::string_view boundary, std::string_view name,
                std::u16string_view value) {
    body += "--";
    body += boundary;
    body += "\r\nContent-Disposition: form-data; name=\"";
    body += name;
    body += "\"\r\nContent-Type: text/plain\r\n";
    body += "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    // An encoded value ends with CR LF, which doubles as the line end before the next
    // boundary; an empty value needs that line end on its own.
    const std::string encoded = EncodeQuotedPrintableValue(value);
    body += encoded.empty() ? std::string("\r\n") : encoded;
}

}  // namespace

std::string MultipartBoundary(const LocalDateTime& time) {
    char digits[64];  // room for any int; a clock reading fills 15
    std::snprintf(digits, sizeof digits, "%02d%02d%02d%02d%02d%02d%03d", time.month, time.day,
                  time.year % 100, time.hour, time.minute, time.second, time.millisecond);
    return std::string(8, '-') + digits;
}

std::string TokenRequestContentType(std::string_view boundary) {
    return "multipart/form-data; boundary=" + std::string(boundary);
}

std::string BuildTokenRequestBody(std::string_view boundary, std::u16string_view apiKey,
                                  std::u16string_view secretKey) {
    std::string body;
    AppendPart(body, boundary, "grant_type", u"client_credentials");
    AppendPart(body, boundary, "client_id", apiKey);
    AppendPart(body, boundary, "client_secret", secretKey);
    body += "--";
    body += boundary;
    body += "--\r\n";
    return body;
}

}  // namespace glyphwell
