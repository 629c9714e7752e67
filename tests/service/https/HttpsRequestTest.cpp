/*
 * Posts through PostHttps to a local TestService and compares the bytes that arrived with a
 * request assembled here. Each table row supplies the target, content type, body and expected
 * request line; ArriveExactly puts the remaining headers around them in their fixed order, so a
 * changed, added or reordered header fails. A separate test uses a host name instead of an
 * address, to check the Host header and the name sent in the TLS handshake.
 */
#include <gtest/gtest.h>

#include "tests/service/https/ExchangeFixtures.h"

namespace glyphwell::testing {
namespace {

// Ends with the blank line that closes the head, so the body can be appended directly after it.
constexpr std::string_view FixedTail =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
    "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
    "\r\n";

struct RequestCase {
    const char* name;
    std::string target;  // as handed to PostHttps
    std::string contentType;
    std::string body;
    std::string requestLine;  // as it must arrive
};

// Each delimiter line is the boundary with two more dashes in front, and the closing one has
// another two behind it. The boundary must match the one written out in the content type of the
// MultipartBody row.
std::string MultipartBody() {
    const std::string boundary = "--------110119120000000";
    std::string body;
    for (const char* field : {"grant_type", "client_id", "client_secret"}) {
        body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + field +
                "\"\r\nContent-Type: text/plain\r\nContent-Transfer-Encoding: "
                "quoted-printable\r\n\r\nvalue\r\n";
    }
    return body + "--" + boundary + "--\r\n";
}

// Large enough that libcurl streams it from our buffer instead of sending it with the head.
std::string LargeFormBody() {
    std::string body = "image=";
    // The counter makes every piece different, so a lost, repeated or swapped stretch changes the
    // body. The loop stops at the first size of 3,000,000 or more.
    for (int i = 0; body.size() < 3'000'000; ++i) {
        body += "iVBORw0KGgo%2B%2F%3D%0D%0A" + std::to_string(i);
    }
    return body;
}

// EmptyTokenAndBody keeps the bare "access_token=" and must still announce "Content-Length: 0".
const RequestCase RequestCases[] = {
    {"FormBody", "/rest/2.0/ocr/v1/general_basic?access_token=24.ab-c_d", std::string(FormType),
     "image=Qk02%2B%2F%3D%0D%0A",
     "POST /rest/2.0/ocr/v1/general_basic?access_token=24.ab-c_d HTTP/1.0"},
    {"MultipartBody", "/oauth/2.0/token", "multipart/form-data; boundary=--------110119120000000",
     MultipartBody(), "POST /oauth/2.0/token HTTP/1.0"},
    {"EmptyTokenAndBody", "/rest/2.0/ocr/v1/handwriting?access_token=", std::string(FormType), "",
     "POST /rest/2.0/ocr/v1/handwriting?access_token= HTTP/1.0"},
    {"LargeBody", "/rest/2.0/ocr/v1/webimage?access_token=t", std::string(FormType),
     LargeFormBody(), "POST /rest/2.0/ocr/v1/webimage?access_token=t HTTP/1.0"},
    // Bytes that would break the request line go out percent-encoded; the rest as given.
    {"TargetWithSpaceAndControls", "/rest/2.0/ocr/v1/accurate_basic?access_token=a b\r\nX:\x7f",
     std::string(FormType),
     "image=", "POST /rest/2.0/ocr/v1/accurate_basic?access_token=a%20b%0D%0AX:%7F HTTP/1.0"},
};

class RequestBytes : public ::testing::TestWithParam<RequestCase> {};

TEST_P(RequestBytes, ArriveExactly) {
    const RequestCase& c = GetParam();
    TestService service;
    PostHttps(EndpointOf(service), HttpsPost{c.target, c.contentType, c.body, 30s, 30s});

    const auto requests = service.Requests();
    // Fatal, because requests[0] is read below.
    ASSERT_EQ(requests.size(), 1u);
    const std::string expected = c.requestLine + "\r\nContent-Type: " + c.contentType +
                                 "\r\nContent-Length: " + std::to_string(c.body.size()) +
                                 "\r\nHost: 127.0.0.1\r\n" + std::string(FixedTail) + c.body;
    // The head compared on its own first, so a difference there reads well.
    EXPECT_EQ(requests[0].Head(), expected.substr(0, expected.find("\r\n\r\n") + 4));
    // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of body.
    EXPECT_TRUE(requests[0].raw == expected) << "body differs";
    EXPECT_EQ(requests[0].tlsVersion, "TLSv1.2");
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestBytes, ::testing::ValuesIn(RequestCases),
                         [](const auto& test) { return std::string(test.param.name); });

// Uses a name because the TLS server name extension carries host names, not IP addresses.
TEST(RequestHost, NamedWithoutPortAndSentAsServerName) {
    TestService service;
    PostHttps(ServiceEndpoint{"localhost", service.HttpsPort(), service.CaFile()},
              QuickPost(GeneralPath));

    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The line breaks on both sides pin the whole header line; "Host: localhost:8443" would not
    // match.
    EXPECT_NE(requests[0].Head().find("\r\nHost: localhost\r\n"), std::string::npos)
        << requests[0].Head();
    EXPECT_EQ(requests[0].serverName, "localhost");
}

}  // namespace
}  // namespace glyphwell::testing
