/*
 * Provokes failures that happen before any request is answered, and checks the message each one is
 * reported with: refused and unanswered connections, an unknown host, and TLS that cannot be set
 * up. Small local listeners play the faulty peers, while the test service stands in where a real
 * server is needed and its request list shows that nothing was sent.
 */
#include <gtest/gtest.h>

#include "service/ExchangeMessages.h"
#include "tests/service/https/ExchangeFixtures.h"
#include "tests/service/https/LocalListeners.h"
#include "tests/service/https/SocketErrorNumbers.h"
#include "tests/support/TemporaryFolder.h"

namespace glyphwell::testing {
namespace {

ServiceEndpoint Loopback(int port) {
    // No CA bundle is needed, since these exchanges fail before a certificate is looked at.
    return ServiceEndpoint{"127.0.0.1", port, {}};
}

TEST(ConnectionFailure, RefusedIsTheSystemsSocketError) {
    // 111 on Linux, 10061 on Windows.
    RefusingPort port;
    EXPECT_EQ(
        FailureOf(Loopback(port.Port()), QuickPost(GeneralPath)),
        "Socket Error # " + std::to_string(ConnectionRefusedNumber()) + "\r\nConnection refused.");
}

TEST(ConnectionFailure, UnresolvableHostIsHostNotFound) {
    // The top-level domain "invalid" is reserved and never resolves. The number expected here is
    // the same on every platform, unlike the one for a refused connection.
    EXPECT_EQ(FailureOf(ServiceEndpoint{"nonexistent.invalid", 443, {}}, QuickPost(GeneralPath)),
              "Socket Error # 11001\r\nHost not found.");
}

HttpsPost ShortConnectTimeout() {
    HttpsPost post = QuickPost(GeneralPath);
    // Only the connect time-out is shortened; the read time-out stays at 30 seconds, so a quick
    // failure must come from the connect phase.
    post.connectTimeout = 400ms;
    return post;
}

TEST(ConnectionFailure, NoAnswerToTheConnectionTimesOut) {
    FullListener listener;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(FailureOf(Loopback(listener.Port()), ShortConnectTimeout()), ConnectTimedOutMessage);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);  // guard against hanging only
}

TEST(ConnectionFailure, NoAnswerToTheTlsHandshakeTimesOut) {
    // The connect time-out covers the handshake, not only TCP.
    SilentListener listener;
    EXPECT_EQ(FailureOf(Loopback(listener.Port()), ShortConnectTimeout()), ConnectTimedOutMessage);
}

TEST(ConnectionFailure, UnreadableCaBundleIsATlsFailure) {
    TemporaryFolder folder;
    TestService service;
    ServiceEndpoint endpoint = EndpointOf(service);
    // The folder is new and empty, so this path names a file that does not exist.
    endpoint.caBundle = (folder / "missing.pem").string();
    const std::string message = FailureOf(endpoint, QuickPost(GeneralPath));
    // Only the prefix is compared, because the words after it may differ between TLS libraries.
    EXPECT_TRUE(message.starts_with(TlsFailurePrefix)) << message;
    // The failure must come before the post goes out: the service has seen no request.
    EXPECT_TRUE(service.Requests().empty());
}

TEST(TlsFailurePlain, PlainHttpServerIsATlsFailure) {
    TestService service;  // its control port speaks plain HTTP
    const std::string message =
        FailureOf(ServiceEndpoint{"127.0.0.1", service.ControlPort(), service.CaFile()},
                  QuickPost(GeneralPath));
    EXPECT_TRUE(message.starts_with(TlsFailurePrefix)) << message;
}

// Without a bundle the exchange trusts the system's roots only (on Windows those of the
// certificate store, through CURLSSLOPT_NATIVE_CA), and the test service's CA is none.
TEST(ConnectionFailure, SystemRootsDoNotTrustTheTestServicesCa) {
    TestService service;
    ServiceEndpoint endpoint = EndpointOf(service);
    endpoint.caBundle.clear();
    EXPECT_EQ(FailureOf(endpoint, QuickPost(GeneralPath)),
              "Error connecting with SSL.\r\nunable to get local issuer certificate");
    // The rejected certificate ends the exchange during the handshake, so the body never reaches
    // the service.
    EXPECT_TRUE(service.Requests().empty());
}

}  // namespace
}  // namespace glyphwell::testing
