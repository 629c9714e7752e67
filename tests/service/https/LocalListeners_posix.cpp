/*
 * Implements the loopback listeners with POSIX sockets. A LocalSocket is bound as soon as it is
 * constructed but does not listen, which is what makes a port refuse connections; FullListener and
 * SilentListener call listen in their own constructors. Nothing here accepts a connection, so
 * those that complete do so in the kernel alone.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "tests/service/https/LocalListeners.h"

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

int Fd(const LocalSocket& socket) {
    return static_cast<int>(socket.Handle());
}

}  // namespace

LocalSocket::LocalSocket() {
    // Close-on-exec keeps the descriptor out of child processes, which could otherwise hold the
    // port after this object is gone.
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        Fail("socket");
    }
    // Port 0 lets the kernel choose a free one; Port() reads the choice back with getsockname.
    const sockaddr_in address = Loopback(0);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        close(fd);
        Fail("bind");
    }
    handle_ = static_cast<std::uintptr_t>(fd);
}

LocalSocket::~LocalSocket() {
    close(Fd(*this));
}

int LocalSocket::Port() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (getsockname(Fd(*this), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Fail("getsockname");
    }
    return ntohs(address.sin_port);
}

FullListener::FullListener() {
    if (listen(Fd(listener_), 0) != 0) {
        Fail("listen");
    }
    const sockaddr_in address = Loopback(listener_.Port());
    // Returns once the kernel has completed the handshake, without an accept. The connection then
    // occupies the queue for as long as filler_ lives.
    if (connect(Fd(filler_), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Fail("connect");
    }
}

SilentListener::SilentListener() {
    if (listen(Fd(listener_), 16) != 0) {
        Fail("listen");
    }
}

}  // namespace glyphwell::testing
