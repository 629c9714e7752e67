/*
 * Checks how a host text and two environment variables turn into a ServiceEndpoint. A
 * parameterised suite feeds texts straight to ParseServiceHost, and one further test pins down the
 * wording of a refusal. The environment tests first set the variables through ScopedVariable
 * objects and then call ServiceEndpointFromEnvironment, so those objects must stay in scope until
 * the endpoint has been read.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/Errors.h"
#include "common/ProductSettings.h"
#include "service/ServiceEndpoint.h"
#include "tests/support/ProcessEnvironment.h"

namespace glyphwell {
namespace {

struct HostCase {
    const char* text;
    const char* host;  // nullptr: refused
    int port;
};

class ServiceHostText : public ::testing::TestWithParam<HostCase> {};

TEST_P(ServiceHostText, ParsesOrRefuses) {
    const HostCase& c = GetParam();
    // Refused cases leave here: host is null in them, and comparing it with a std::string further
    // down would be undefined behaviour.
    if (c.host == nullptr) {
        EXPECT_THROW(ParseServiceHost(c.text), Error);
        return;
    }
    const ServiceEndpoint endpoint = ParseServiceHost(c.text);
    EXPECT_EQ(endpoint.host, c.host);
    EXPECT_EQ(endpoint.port, c.port);
    EXPECT_EQ(endpoint.caBundle, "");
}

// A text without a port gets 443. Ports 1 and 65535 are the accepted ends, with 0 and 65536 just
// outside them. An IPv6 address needs its brackets, which stay part of the host, so a bare "::1"
// is refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, ServiceHostText,
    ::testing::Values(HostCase{"ocr.example.com", "ocr.example.com", 443},
                      HostCase{"127.0.0.1:8443", "127.0.0.1", 8443},
                      HostCase{"localhost:1", "localhost", 1},
                      HostCase{"localhost:65535", "localhost", 65535},
                      HostCase{"[::1]:8443", "[::1]", 8443}, HostCase{"[::1]", "[::1]", 443},
                      HostCase{"host:", nullptr, 0}, HostCase{"host:0", nullptr, 0},
                      HostCase{"host:65536", nullptr, 0}, HostCase{"host:-1", nullptr, 0},
                      HostCase{"host:+1", nullptr, 0}, HostCase{"host:44x", nullptr, 0},
                      HostCase{"host:443:1", nullptr, 0}, HostCase{":443", nullptr, 0},
                      HostCase{"ho st", nullptr, 0}, HostCase{"host/path", nullptr, 0},
                      HostCase{"user@host", nullptr, 0}, HostCase{"[::1", nullptr, 0},
                      HostCase{"[::1]8443", nullptr, 0}, HostCase{"[]", nullptr, 0},
                      HostCase{"::1", nullptr, 0}));

TEST(ServiceHostText, RefusalNamesTheVariableAndTheText) {
    try {
        ParseServiceHost("host:0");
        // Without this line the test would pass if nothing were thrown.
        ADD_FAILURE() << "no failure";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "GLYPHWELL_SERVICE_HOST is not a host or host:port: \"host:0\"");
    }
}

using testing::ScopedVariable;

TEST(ServiceEndpointEnvironment, UnsetOrEmptyMeansTheProductsService) {
    // The cast gives both list elements the type const char*; a plain nullptr beside "" would
    // leave the list without a deducible type.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        ScopedVariable host("GLYPHWELL_SERVICE_HOST", value);
        ScopedVariable bundle("GLYPHWELL_CA_BUNDLE", value);
        const ServiceEndpoint endpoint = ServiceEndpointFromEnvironment();
        EXPECT_EQ(endpoint.host, settings::ServiceHost);
        EXPECT_EQ(endpoint.port, settings::ServicePort);
        EXPECT_EQ(endpoint.caBundle, "");
    }
}

TEST(ServiceEndpointEnvironment, VariablesReplaceHostPortAndRoots) {
    // The port differs from 443, the one a text without a port gets, so a dropped port would show.
    ScopedVariable host("GLYPHWELL_SERVICE_HOST", "127.0.0.1:40443");
    ScopedVariable bundle("GLYPHWELL_CA_BUNDLE", "/tmp/roots.pem");
    const ServiceEndpoint endpoint = ServiceEndpointFromEnvironment();
    EXPECT_EQ(endpoint.host, "127.0.0.1");
    EXPECT_EQ(endpoint.port, 40443);
    EXPECT_EQ(endpoint.caBundle, "/tmp/roots.pem");
}

}  // namespace
}  // namespace glyphwell
