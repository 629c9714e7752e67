#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestCertificates.h"

namespace glyphwell::testing {

// `openssl s_server` on a free port of 127.0.0.1, for handshake tests only (it never
// answers a POST; -www keeps it from ending a connection when its stdin is empty).
// extraArguments pick the protocol versions and ciphers.
class OpensslServer {
public:
    OpensslServer(const CertificateFiles& certificate, std::vector<std::string> extraArguments);
    int Port() const { return port_; }

private:
    std::unique_ptr<ChildProcess> process_;
    int port_ = 0;
};

}  // namespace glyphwell::testing
