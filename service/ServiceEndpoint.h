#pragma once

#include <string>
#include <string_view>

namespace glyphwell {

// Where the OCR service is reached.
struct ServiceEndpoint {
    std::string host;  // as it goes into the "Host" header and the server name
    int port = 443;
    std::string caBundle;  // PEM file of trusted roots; empty = the system's roots
};

// "host" or "host:port" (an IPv6 address in brackets, "[::1]:8443"). Throws Error
// naming the variable when the text is not a usable host or the port is not 1..65535.
ServiceEndpoint ParseServiceHost(std::string_view text);

// GLYPHWELL_SERVICE_HOST (unset or empty: the product's service host and port) and
// GLYPHWELL_CA_BUNDLE (unset or empty: system roots).
ServiceEndpoint ServiceEndpointFromEnvironment();

}  // namespace glyphwell
