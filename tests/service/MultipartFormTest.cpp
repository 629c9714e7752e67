/*
 * Pins the exact text of the token request: the boundary made from a clock value, the content type
 * that names it, and the multipart body built from a boundary and two credentials. The boundary
 * ties the three together, since the header and the body's delimiter lines must carry the same
 * one. Expected bodies are written out in full, so a changed header, line break or order of parts
 * fails the comparison. The endpoint path and the two timeouts are pinned as well.
 */
#include <gtest/gtest.h>

#include <string>

#include "service/MultipartForm.h"
#include "service/QuotedPrintable.h"
#include "service/ServiceConstants.h"

namespace glyphwell {
namespace {

// After the hyphens come month, day, two-digit year, hour, minute, second and three-digit
// millisecond, each padded with zeros: 9 March 2007, 04:05:06.007 gives 030907 040506 007. The
// year 2100 keeps only its last two digits, 00.
TEST(MultipartBoundary, IsEightHyphensAndTheClockDigits) {
    EXPECT_EQ(MultipartBoundary(LocalDateTime{2019, 11, 1, 12, 0, 0, 0}),
              "--------110119120000000");
    EXPECT_EQ(MultipartBoundary(LocalDateTime{2007, 3, 9, 4, 5, 6, 7}), "--------030907040506007");
    EXPECT_EQ(MultipartBoundary(LocalDateTime{2100, 12, 31, 23, 59, 59, 999}),
              "--------123100235959999");
}

TEST(TokenRequestContentType, NamesTheBoundary) {
    EXPECT_EQ(TokenRequestContentType("--------110119120000000"),
              "multipart/form-data; boundary=--------110119120000000");
}

constexpr std::string_view Boundary = "--------110119120000000";

// Each delimiter is the boundary with two more hyphens in front, hence ten here against eight in
// the constant; the closing one also has two behind it.
TEST(TokenRequestBody, TypicalCredentialsByteForByte) {
    const std::string expected =
        "----------110119120000000\r\n"
        "Content-Disposition: form-data; name=\"grant_type\"\r\n"
        "Content-Type: text/plain\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "client_credentials\r\n"
        "----------110119120000000\r\n"
        "Content-Disposition: form-data; name=\"client_id\"\r\n"
        "Content-Type: text/plain\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "Xq3LmT9vRk2pWz7cYb4nHs8J\r\n"
        "----------110119120000000\r\n"
        "Content-Disposition: form-data; name=\"client_secret\"\r\n"
        "Content-Type: text/plain\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "a7Fk2LpQ9xZr4TmW8vBn3CsJ6hYd1GeU\r\n"
        "----------110119120000000--\r\n";
    EXPECT_EQ(BuildTokenRequestBody(Boundary, u"Xq3LmT9vRk2pWz7cYb4nHs8J",
                                    u"a7Fk2LpQ9xZr4TmW8vBn3CsJ6hYd1GeU"),
              expected);
}

// The encoder returns nothing at all for an empty value, yet the body must still hold a line break
// between the blank line after the headers and the next delimiter.
TEST(TokenRequestBody, EmptyCredentialsAreEmptyParts) {
    const std::string expected =
        "----------110119120000000\r\n"
        "Content-Disposition: form-data; name=\"grant_type\"\r\n"
        "Content-Type: text/plain\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "client_credentials\r\n"
        "----------110119120000000\r\n"
        "Content-Disposition: form-data; name=\"client_id\"\r\n"
        "Content-Type: text/plain\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "\r\n"
        "----------110119120000000\r\n"
        "Content-Disposition: form-data; name=\"client_secret\"\r\n"
        "Content-Type: text/plain\r\n"
        "Content-Transfer-Encoding: quoted-printable\r\n"
        "\r\n"
        "\r\n"
        "----------110119120000000--\r\n";
    EXPECT_EQ(BuildTokenRequestBody(Boundary, u"", u""), expected);
}

// count() compares bare numbers, so changing the unit of a duration fails here just as changing
// its length does.
TEST(ServiceConstants, TokenEndpointAndTimeouts) {
    EXPECT_EQ(TokenPath, "/oauth/2.0/token");
    EXPECT_EQ(TokenTimeout.count(), 15000);
    EXPECT_EQ(RecognitionTimeout.count(), 65000);
}

}  // namespace
}  // namespace glyphwell
