/*
 * Implements the loopback listeners with Winsock. The first LocalSocket starts Winsock for the
 * process, and each one binds to a free port without listening, so connections to it are refused.
 * FullListener and SilentListener add the listen call and never accept, leaving completed
 * connections to the system.
 */
#include <winsock2.h>

#include <stdexcept>
#include <string>

#include "tests/service/https/LocalListeners.h"

namespace glyphwell::testing {
namespace {

[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": error " + std::to_string(::WSAGetLastError()));
}

sockaddr_in Loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    return address;
}

SOCKET Socket(const LocalSocket& socket) {
    return static_cast<SOCKET>(socket.Handle());
}

}  // namespace

LocalSocket::LocalSocket() {
    // A static local, so WSAStartup runs once even if threads race here, and its result is kept:
    // after a failure every later constructor throws too.
    static const int started = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (started != 0) {
        // WSAStartup returns its error code directly; WSAGetLastError, which Fail uses, cannot be
        // relied on before a successful start.
        throw std::runtime_error("WSAStartup: error " + std::to_string(started));
    }
    // The no-inherit flag keeps child processes from holding the socket, and with it the port,
    // after this object is gone.
    const SOCKET socket = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                       WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) {
        Fail("socket");
    }
    // Port 0 lets the system choose; Port() asks for the result.
    const sockaddr_in address = Loopback(0);
    if (::bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::closesocket(socket);
        Fail("bind");
    }
    // Set last: on the throwing paths above no destructor runs, so they must not leave an open
    // socket behind.
    handle_ = static_cast<std::uintptr_t>(socket);
}

LocalSocket::~LocalSocket() {
    ::closesocket(Socket(*this));
}

int LocalSocket::Port() const {
    sockaddr_in address{};
    int length = sizeof address;
    if (::getsockname(Socket(*this), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Fail("getsockname");
    }
    return ::ntohs(address.sin_port);
}

FullListener::FullListener() {
    if (::listen(Socket(listener_), 0) != 0) {
        Fail("listen");
    }
    const sockaddr_in address = Loopback(listener_.Port());
    // Completes without an accept and stays queued while filler_ is open, taking the one place in
    // the queue.
    if (::connect(Socket(filler_), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
        0) {
        Fail("connect");
    }
}

SilentListener::SilentListener() {
    if (::listen(Socket(listener_), 16) != 0) {
        Fail("listen");
    }
}

}  // namespace glyphwell::testing
