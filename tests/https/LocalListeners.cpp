/*
 * Opens TCP sockets on the loopback address, with ports chosen by the kernel, and puts them into
 * two listening states: one whose queue is already taken up, and one that queues connections
 * without accepting them here. Both build on LocalSocket, which owns its descriptor, and a failed
 * system call in a constructor throws.
 */
#include "tests/https/LocalListeners.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace glyphwell::testing {
namespace {

[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

LocalSocket::LocalSocket() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (fd_ < 0) {
        Fail("socket");
    }
    // Port 0 lets the kernel pick a free port; Port() asks for it later.
    const sockaddr_in address = Loopback(0);
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        close(fd_);
        Fail("bind");
    }
}

LocalSocket::~LocalSocket() {
    close(fd_);
}

int LocalSocket::Port() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Fail("getsockname");
    }
    return ntohs(address.sin_port);
}

FullListener::FullListener() {
    // On Linux a backlog of 0 still holds one finished connection, which the filler below takes.
    if (listen(listener_.Fd(), 0) != 0) {
        Fail("listen");
    }
    const sockaddr_in address = Loopback(listener_.Port());
    if (connect(filler_.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Fail("connect");
    }
}

SilentListener::SilentListener() {
    if (listen(listener_.Fd(), 16) != 0) {
        Fail("listen");
    }
}

}  // namespace glyphwell::testing
