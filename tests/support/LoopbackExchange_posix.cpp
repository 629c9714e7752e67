#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "tests/support/LoopbackExchange.h"

namespace glyphwell::testing {
namespace {

class Socket {
public:
    Socket() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        if (fd_ < 0) {
            throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
        }
    }
    ~Socket() { close(fd_); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int Fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string ExchangeOnLoopback(int port, std::string_view request) {
    Socket connection;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(connection.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
        0) {
        throw std::runtime_error(std::string("test service control: ") + std::strerror(errno));
    }
    // One send may take only part: if 4 of 10 bytes go, the next starts at offset 4 with 6 left.
    // MSG_NOSIGNAL makes a closed connection an error here instead of a SIGPIPE.
    for (size_t sent = 0; sent < request.size();) {
        const ssize_t n =
            send(connection.Fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            throw std::runtime_error("test service control: send failed");
        }
        sent += static_cast<size_t>(n);
    }
    std::string reply;
    char buffer[65536];
    for (;;) {
        const ssize_t n = recv(connection.Fd(), buffer, sizeof buffer, 0);
        // A signal that interrupts the wait is not the end of the reply.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        reply.append(buffer, static_cast<size_t>(n));
    }
    return reply;
}

}  // namespace glyphwell::testing
