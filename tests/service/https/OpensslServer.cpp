/*
 * Starts openssl s_server as a child process and does not return from the constructor until the
 * server has reported its port, so Port() is valid as soon as the object exists. A server that
 * reports no port ends in an exception.
 */
#include "tests/service/https/OpensslServer.h"

#include <stdexcept>

namespace glyphwell::testing {

OpensslServer::OpensslServer(const CertificateFiles& certificate,
                             std::vector<std::string> extraArguments) {
    // Port 0 in the -accept address makes the system pick a free one, so tests running side by
    // side do not collide.
    std::vector<std::string> argv{
        "/usr/bin/openssl",      "s_server", "-accept",       "127.0.0.1:0", "-cert",
        certificate.certificate, "-key",     certificate.key, "-www"};
    argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());
    process_ =
        std::make_unique<ChildProcess>(argv, ChildOptions{.pipeStdout = true, .quiet = true});
    // It reports the port it got as "ACCEPT 127.0.0.1:<port>".
    const std::string seen = process_->ReadUntil("ACCEPT ", std::chrono::seconds(20));
    const auto colon = seen.rfind(':');
    if (colon == std::string::npos) {
        throw std::runtime_error("s_server did not report its port: " + seen);
    }
    port_ = std::stoi(seen.substr(colon + 1));
}

}  // namespace glyphwell::testing
