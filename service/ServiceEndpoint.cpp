/*
 * Works out the host, port and root bundle for reaching the service from two environment
 * variables, with the product settings as defaults. The host text is cut into host and port first,
 * then each part is checked, and whatever fails ends in the same Error quoting the whole text.
 */
#include "service/ServiceEndpoint.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "common/Errors.h"
#include "common/ProductSettings.h"

namespace glyphwell {
namespace {

// Must stay a string literal: its data() goes to getenv, which needs the terminating zero.
constexpr std::string_view HostVariable = "GLYPHWELL_SERVICE_HOST";

[[noreturn]] void ThrowBadHost(std::string_view text) {
    throw Error(std::string(HostVariable) + " is not a host or host:port: \"" + std::string(text) +
                "\"");
}

// Letters, digits, "-", "." and "_" (names), ":" inside brackets (IPv6): anything else
// could change the address or the header it is written into.
bool IsHostCharacter(char c, bool bracketed) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return alnum || c == '-' || c == '.' || c == '_' || (bracketed && c == ':');
}

}  // namespace

ServiceEndpoint ParseServiceHost(std::string_view text) {
    std::string_view host = text;
    std::string_view port;
    if (text.starts_with('[')) {
        const auto close = text.find(']');
        if (close == std::string_view::npos) {
            ThrowBadHost(text);
        }
        // The brackets stay in the host: "[::1]:8443" gives "[::1]" and "8443".
        host = text.substr(0, close + 1);
        const std::string_view rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (!rest.starts_with(':')) {
                ThrowBadHost(text);
            }
            port = rest.substr(1);
            if (port.empty()) {
                ThrowBadHost(text);
            }
        }
    } else if (const auto colon = text.find(':'); colon != std::string_view::npos) {
        // Cut at the first colon, so a bare "::1" leaves an empty host and is refused below.
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (port.empty()) {
            ThrowBadHost(text);
        }
    }

    const bool bracketed = host.starts_with('[');
    // A bracketed host ends at its "]", so dropping two characters is in range; "[]" gives an
    // empty inner part.
    const std::string_view inner = bracketed ? host.substr(1, host.size() - 2) : host;
    if (inner.empty() || !std::all_of(inner.begin(), inner.end(), [bracketed](char c) {
            return IsHostCharacter(c, bracketed);
        })) {
        ThrowBadHost(text);
    }

    ServiceEndpoint endpoint;
    endpoint.host = std::string(host);
    endpoint.port = settings::ServicePort;
    if (!port.empty()) {
        int value = 0;
        const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), value);
        // from_chars stops at the first character that is no digit, so "80x" is caught by the end
        // check; "-1" parses and fails the range.
        if (error != std::errc() || end != port.data() + port.size() || value < 1 ||
            value > 65535) {
            ThrowBadHost(text);
        }
        endpoint.port = value;
    }
    return endpoint;
}

ServiceEndpoint ServiceEndpointFromEnvironment() {
    ServiceEndpoint endpoint{std::string(settings::ServiceHost), settings::ServicePort, {}};
    if (const char* host = std::getenv(HostVariable.data()); host != nullptr && *host != '\0') {
        // Replaces the whole endpoint, so the bundle must be set after it.
        endpoint = ParseServiceHost(host);
    }
    if (const char* bundle = std::getenv("GLYPHWELL_CA_BUNDLE");
        bundle != nullptr && *bundle != '\0') {
        endpoint.caBundle = bundle;
    }
    return endpoint;
}

}  // namespace glyphwell
