#pragma once

#include <string>
#include <string_view>

namespace glyphwell::testing {

// Connects to 127.0.0.1:port, sends request and returns all the peer sends until it
// closes the connection (the test service's plain-HTTP control channel). Throws
// std::runtime_error when the connection fails.
std::string ExchangeOnLoopback(int port, std::string_view request);

}  // namespace glyphwell::testing
