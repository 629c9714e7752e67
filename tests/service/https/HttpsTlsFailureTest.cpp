/*
 * Posts to a real openssl s_server whose protocol version or certificate the client must refuse,
 * and checks the failure text. The fixture makes two certificate authorities in its own folder and
 * gives the client only the first as its root. A test picks the server's certificate and s_server
 * options, then FailureAgainst runs the POST and returns its message.
 */
#include <gtest/gtest.h>

#include "service/ExchangeMessages.h"
#include "tests/service/https/ExchangeFixtures.h"
#include "tests/service/https/OpensslServer.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestCertificates.h"

namespace glyphwell::testing {
namespace {

// Certificates made fresh for each test: a trusted CA, and another one that is not.
class TlsFailure : public ::testing::Test {
protected:
    TlsFailure()
        : trusted_(MakeTestCa(folder_.Path(), "trusted")),
          stranger_(MakeTestCa(folder_.Path(), "stranger")) {}

    // The flag picks the issuing CA; apart from the issuer the certificate is requested in the
    // same way.
    CertificateFiles ServerCertificate(std::string_view name, bool trusted = true) {
        return IssueServerCertificate(trusted ? trusted_ : stranger_, folder_.Path(), name,
                                      /*withLoopbackAddress=*/true);
    }

    // The failure of a POST to the server, trusting only the trusted CA.
    std::string FailureAgainst(const OpensslServer& server, std::string host = "localhost") {
        return FailureOf(ServiceEndpoint{std::move(host), server.Port(), trusted_.certificate},
                         QuickPost(GeneralPath));
    }

    // Must stay the first member: the CAs are written into this folder during construction, and it
    // is destroyed after them.
    TemporaryFolder folder_;
    CertificateFiles trusted_;
    CertificateFiles stranger_;
};

TEST_F(TlsFailure, ServerOfTls13OnlyIsRefused) {
    OpensslServer server(ServerCertificate("localhost"), {"-tls1_3"});
    EXPECT_EQ(FailureAgainst(server),
              "Error connecting with SSL.\r\n"
              "error:0A00042E:SSL routines::tlsv1 alert protocol version");
}

TEST_F(TlsFailure, ServerOfTls11OnlyIsRefused) {
    // OpenSSL 3 does not allow TLS 1.1 at its default security level, so the server has to lower
    // it to 0 to offer that version.
    OpensslServer server(ServerCertificate("localhost"),
                         {"-tls1_1", "-cipher", "DEFAULT@SECLEVEL=0"});
    EXPECT_EQ(FailureAgainst(server),
              "Error connecting with SSL.\r\nerror:0A000102:SSL routines::unsupported protocol");
}

TEST_F(TlsFailure, CertificateForAnotherNameIsRefused) {
    OpensslServer server(IssueServerCertificate(trusted_, folder_.Path(), "other.example", false),
                         {"-tls1_2"});
    EXPECT_EQ(FailureAgainst(server), "Error connecting with SSL.\r\nhostname mismatch");
    EXPECT_EQ(FailureAgainst(server, "127.0.0.1"),
              "Error connecting with SSL.\r\nhostname mismatch");
}

TEST_F(TlsFailure, CertificateFromAnUntrustedCaIsRefused) {
    OpensslServer server(ServerCertificate("localhost", /*trusted=*/false), {"-tls1_2"});
    EXPECT_EQ(FailureAgainst(server),
              "Error connecting with SSL.\r\nunable to get local issuer certificate");
}

TEST_F(TlsFailure, SelfSignedCertificateIsRefused) {
    // Serves the second CA's own certificate as the server's. Only the message prefix is checked;
    // the reason after it is left open.
    OpensslServer server(stranger_, {"-tls1_2"});
    const std::string message = FailureAgainst(server);
    EXPECT_TRUE(message.starts_with(TlsFailurePrefix)) << message;
}

}  // namespace
}  // namespace glyphwell::testing
