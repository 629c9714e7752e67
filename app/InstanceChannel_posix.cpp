#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "app/InstanceChannel.h"
#include "app/InstanceFolder.h"
#include "common/Errors.h"

namespace glyphwell {
namespace {

constexpr std::chrono::milliseconds ReadPatience{1000};
constexpr std::chrono::milliseconds AnswerPatience{3000};
constexpr std::chrono::milliseconds RetryStep{20};
constexpr std::string_view TakenAnswer = "OK\n";

// The socket's address in the checked private folder.
sockaddr_un ChannelAddress(std::string_view name) {
    const std::string folder = InstanceFolder();
    static_cast<void>(OpenOwnFolder(folder));
    const std::string path = folder + "/" + std::string(name) + SessionName() + ".socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        throw Error("The socket path " + Quoted(path) + " is too long");
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

UniqueFd LocalSocket() {
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0) {
        throw Error(std::string("Cannot make a local socket. ") + std::strerror(errno));
    }
    return socket;
}

// Waits until the descriptor is ready for `events` or the deadline passes.
bool WaitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return false;
        }
        pollfd one{fd, events, 0};
        const int ready = ::poll(&one, 1, static_cast<int>(left.count()));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
    }
}

// One line of at most maxBytes, read within the patience; nothing when the peer sends
// more, less or too slowly.
std::optional<std::string> ReadLine(int fd, std::size_t maxBytes,
                                    std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::string text;
    char buffer[256];
    while (text.size() <= maxBytes) {
        if (!WaitFor(fd, POLLIN, deadline)) {
            return std::nullopt;
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(got));
        if (const auto end = text.find('\n'); end != std::string::npos) {
            return end + 1 == text.size() && text.size() <= maxBytes ? std::optional(text)
                                                                     : std::nullopt;
        }
    }
    return std::nullopt;
}

bool SendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) {
            continue;
        }
        if (sent <= 0) {
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

}  // namespace

bool PeerIsThisUser(int socket) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 &&
           length == sizeof credentials && credentials.uid == ::getuid();
}

struct InstanceChannel::Listener {
    UniqueFd socket;
    UniqueFd wakeRead;
    UniqueFd wakeWrite;
    std::string path;
    std::size_t maxBytes = 0;
    Handler handler;
    std::thread thread;

    void Serve() {
        for (;;) {
            pollfd watched[2] = {{socket.Get(), POLLIN, 0}, {wakeRead.Get(), POLLIN, 0}};
            if (::poll(watched, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (watched[1].revents != 0) {
                return;  // told to stop
            }
            if ((watched[0].revents & POLLIN) == 0) {
                continue;
            }
            const UniqueFd peer(::accept4(socket.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (peer.Get() < 0 || !PeerIsThisUser(peer.Get())) {
                continue;  // another user's connection is closed unread
            }
            const std::optional<std::string> message = ReadLine(peer.Get(), maxBytes, ReadPatience);
            if (message && handler(*message)) {
                static_cast<void>(SendAll(peer.Get(), TakenAnswer));
            }
        }
    }
};

InstanceChannel::InstanceChannel(std::string_view name, std::size_t maxBytes, Handler handler)
    : listener_(std::make_unique<Listener>()) {
    const sockaddr_un address = ChannelAddress(name);
    Listener& listener = *listener_;
    listener.path = address.sun_path;
    listener.maxBytes = maxBytes;
    listener.handler = std::move(handler);
    listener.socket = LocalSocket();
    // Only the lock's holder gets here: a socket still there was left by an instance that
    // ended without removing it.
    ::unlink(listener.path.c_str());
    if (::bind(listener.socket.Get(), reinterpret_cast<const sockaddr*>(&address),
               sizeof address) != 0 ||
        ::chmod(listener.path.c_str(), 0600) != 0 || ::listen(listener.socket.Get(), 8) != 0) {
        throw Error("Cannot listen on " + Quoted(listener.path) + ". " + std::strerror(errno));
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        throw Error(std::string("Cannot make a pipe. ") + std::strerror(errno));
    }
    listener.wakeRead = UniqueFd(wake[0]);
    listener.wakeWrite = UniqueFd(wake[1]);
    listener.thread = std::thread([&listener] { listener.Serve(); });
}

InstanceChannel::~InstanceChannel() {
    // Closing the pipe's writing end wakes the listener's poll (the reading end hangs up);
    // unlike a write, it cannot fail and leave the join below waiting for ever.
    listener_->wakeWrite = UniqueFd();
    listener_->thread.join();
    ::unlink(listener_->path.c_str());
}

HandOver HandToRunningInstance(std::string_view name, std::string_view message,
                               std::chrono::milliseconds patience) {
    const sockaddr_un address = ChannelAddress(name);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const UniqueFd socket = LocalSocket();
        if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
            0) {
            if (!SendAll(socket.Get(), message)) {
                return HandOver::Refused;
            }
            ::shutdown(socket.Get(), SHUT_WR);
            const std::optional<std::string> answer =
                ReadLine(socket.Get(), TakenAnswer.size(), AnswerPatience);
            return answer == TakenAnswer ? HandOver::Taken : HandOver::Refused;
        }
        const int error = errno;
        if ((error != ENOENT && error != ECONNREFUSED && error != EAGAIN && error != EINTR) ||
            std::chrono::steady_clock::now() + RetryStep > deadline) {
            return HandOver::NoInstance;
        }
        std::this_thread::sleep_for(RetryStep);
    }
}

}  // namespace glyphwell
