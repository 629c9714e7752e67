#pragma once

#include <cstdint>

namespace glyphwell::testing {

// A TCP socket on 127.0.0.1 with a free port, closed with this object (LocalListeners_posix.cpp,
// LocalListeners_win.cpp).
class LocalSocket {
public:
    LocalSocket();
    ~LocalSocket();
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;
    std::uintptr_t Handle() const { return handle_; }  // a descriptor, or a Windows SOCKET
    int Port() const;

private:
    std::uintptr_t handle_;
};

// A port that is bound (so nobody else takes it) but not listening: connections to it
// are refused.
class RefusingPort {
public:
    int Port() const { return socket_.Port(); }

private:
    LocalSocket socket_;
};

// A listener whose accept queue is full, so new connection attempts get no answer: a
// listen backlog of 0 holds one pending connection, which this object makes itself.
class FullListener {
public:
    FullListener();
    int Port() const { return listener_.Port(); }

private:
    LocalSocket listener_;
    LocalSocket filler_;
};

// A listener that completes TCP connections but never reads or writes: a TLS handshake
// with it never ends.
class SilentListener {
public:
    SilentListener();
    int Port() const { return listener_.Port(); }

private:
    LocalSocket listener_;
};

}  // namespace glyphwell::testing
