#include <winsock2.h>

#include <stdexcept>
#include <string>

#include "tests/support/LoopbackExchange.h"

namespace glyphwell::testing {
namespace {

class Socket {
public:
    Socket() {
        // The static result makes WSAStartup run once per process, at the first socket; later ones
        // reuse its outcome.
        static const int started = [] {
            WSADATA data;
            return ::WSAStartup(MAKEWORD(2, 2), &data);
        }();
        if (started == 0) {
            // Not inheritable, so a child process started meanwhile cannot hold the connection
            // open.
            socket_ = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                   WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
        }
        if (socket_ == INVALID_SOCKET) {
            throw std::runtime_error("socket: error " + std::to_string(::WSAGetLastError()));
        }
    }
    ~Socket() { ::closesocket(socket_); }
    // A copy would close the same handle twice.
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    SOCKET Get() const { return socket_; }

private:
    SOCKET socket_ = INVALID_SOCKET;
};

}  // namespace

std::string ExchangeOnLoopback(int port, std::string_view request) {
    Socket connection;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = ::htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    if (::connect(connection.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
        0) {
        throw std::runtime_error("test service control: error " +
                                 std::to_string(::WSAGetLastError()));
    }
    // A send may take fewer bytes than offered, so each round goes on from the first unsent one.
    for (size_t sent = 0; sent < request.size();) {
        const int n = ::send(connection.Get(), request.data() + sent,
                             static_cast<int>(request.size() - sent), 0);
        if (n <= 0) {
            throw std::runtime_error("test service control: send failed");
        }
        sent += static_cast<size_t>(n);
    }
    std::string reply;
    char buffer[65536];
    for (;;) {
        const int n = ::recv(connection.Get(), buffer, sizeof buffer, 0);
        if (n <= 0) {
            break;
        }
        reply.append(buffer, static_cast<size_t>(n));
    }
    return reply;
}

}  // namespace glyphwell::testing
