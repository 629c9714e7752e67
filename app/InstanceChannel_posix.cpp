#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/InstanceChannel.h"
#include "app/InstanceFolder.h"
#include "common/Errors.h"

namespace glyphwell {
namespace {

constexpr std::chrono::milliseconds ReadPatience{1000};
constexpr std::chrono::milliseconds AnswerPatience{3000};
// Longer than the sender's wait for the answer: a sender that heard "taken" has every
// chance to say so before the instance gives up on it.
constexpr std::chrono::milliseconds ConfirmPatience{10000};
constexpr std::chrono::milliseconds RetryStep{20};
constexpr std::string_view TakenAnswer = "OK\n";
constexpr std::string_view ConfirmLine = "GO\n";
// Connections served at once; more are closed as they come.
constexpr std::size_t MaxPeers = 32;

// The socket's address in the checked private folder.
sockaddr_un ChannelAddress(std::string_view name) {
    const std::string folder = InstanceFolder();
    static_cast<void>(OpenOwnFolder(folder));
    const std::string path = folder + "/" + std::string(name) + SessionName() + ".socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path)) {
        throw Error("套接字路径 " + Quoted(path) + " 太长");
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

UniqueFd LocalSocket() {
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0) {
        throw Error(std::string("无法创建本地套接字。") + std::strerror(errno));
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

namespace {

// One connection the listener is serving: reading its request, or waiting for the sender
// to confirm that it heard the answer.
struct Peer {
    UniqueFd socket;
    std::chrono::steady_clock::time_point deadline;
    std::string received;
    InstanceChannel::Action action;  // set once the request is taken: the answer is sent
};

}  // namespace

struct InstanceChannel::Listener {
    UniqueFd socket;
    UniqueFd wakeRead;
    UniqueFd wakeWrite;
    std::string path;
    std::size_t maxBytes = 0;
    Handler handler;
    std::thread thread;
    std::vector<Peer> peers;

    // A new connection: another user's is closed unread, and beyond MaxPeers the newest is
    // closed at once, so that no number of idle peers makes the others wait.
    void Accept() {
        UniqueFd peer(::accept4(socket.Get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
        if (peer.Get() < 0 || !PeerIsThisUser(peer.Get()) || peers.size() >= MaxPeers) {
            return;
        }
        peers.push_back(
            Peer{std::move(peer), std::chrono::steady_clock::now() + ReadPatience, {}, {}});
    }

    // Reads what the peer sent; false when the connection is done with (closed, too long,
    // refused, or confirmed and acted on).
    bool Serve(Peer& peer) {
        char buffer[256];
        const ssize_t got = ::recv(peer.socket.Get(), buffer, sizeof buffer, 0);
        if (got < 0) {
            return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
        }
        if (got == 0) {
            return false;  // the sender gave up: an untaken or unconfirmed request is dropped
        }
        peer.received.append(buffer, static_cast<std::size_t>(got));
        const std::size_t bound = peer.action ? ConfirmLine.size() : maxBytes;
        const auto end = peer.received.find('\n');
        if (end == std::string::npos) {
            return peer.received.size() < bound;
        }
        if (end + 1 != peer.received.size() || peer.received.size() > bound) {
            return false;  // more than one line, or too long
        }
        if (peer.action) {
            if (peer.received == ConfirmLine) {
                peer.action();  // the sender knows it was taken: now it is
            }
            return false;
        }
        peer.action = handler(peer.received);
        if (!peer.action || !SendAll(peer.socket.Get(), TakenAnswer)) {
            return false;
        }
        peer.received.clear();
        peer.deadline = std::chrono::steady_clock::now() + ConfirmPatience;
        return true;
    }

    // One thread serves every connection at once: none waits for another.
    void Run() {
        for (;;) {
            std::vector<pollfd> watched{{socket.Get(), POLLIN, 0}, {wakeRead.Get(), POLLIN, 0}};
            auto next = std::chrono::steady_clock::time_point::max();
            for (const Peer& peer : peers) {
                watched.push_back({peer.socket.Get(), POLLIN, 0});
                next = std::min(next, peer.deadline);
            }
            int timeout = -1;
            if (!peers.empty()) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                    next - std::chrono::steady_clock::now());
                timeout = static_cast<int>(std::max<std::int64_t>(left.count(), 0));
            }
            if (::poll(watched.data(), watched.size(), timeout) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (watched[1].revents != 0) {
                return;  // told to stop
            }
            // What has arrived is served before any deadline is looked at: a listener that
            // was held up still honours what came in time.
            std::vector<Peer> kept;
            const auto now = std::chrono::steady_clock::now();
            for (std::size_t i = 0; i < peers.size(); ++i) {
                const short events = watched[i + 2].revents;
                if (events != 0 ? Serve(peers[i]) : now < peers[i].deadline) {
                    kept.push_back(std::move(peers[i]));
                }
            }
            peers = std::move(kept);
            if ((watched[0].revents & POLLIN) != 0) {
                Accept();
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
        throw Error("无法在 " + Quoted(listener.path) + " 上等待连接。" + std::strerror(errno));
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        throw Error(std::string("无法创建管道。") + std::strerror(errno));
    }
    listener.wakeRead = UniqueFd(wake[0]);
    listener.wakeWrite = UniqueFd(wake[1]);
    listener.thread = std::thread([&listener] { listener.Run(); });
}

InstanceChannel::~InstanceChannel() {
    // Closing the pipe's writing end wakes the listener's poll (the reading end hangs up);
    // unlike a write, it cannot fail and leave the join below waiting for ever.
    listener_->wakeWrite = UniqueFd();
    listener_->thread.join();
    ::unlink(listener_->path.c_str());
}

namespace {

// One message over a connection to `address`: NoInstance when nobody listens there (errno
// then says why), else whether the instance took it.
HandOver Exchange(const sockaddr_un& address, std::string_view message) {
    const UniqueFd socket = LocalSocket();
    if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return HandOver::NoInstance;
    }
    if (!SendAll(socket.Get(), message)) {
        return HandOver::Refused;
    }
    // The instance acts only once it hears that its answer came in time, so a sender that
    // gave up is never followed by the capture it reported refused.
    const std::optional<std::string> answer =
        ReadLine(socket.Get(), TakenAnswer.size(), AnswerPatience);
    return answer == TakenAnswer && SendAll(socket.Get(), ConfirmLine) ? HandOver::Taken
                                                                       : HandOver::Refused;
}

}  // namespace

HandOver HandToRunningInstance(std::string_view name, std::string_view message,
                               std::chrono::milliseconds patience) {
    const sockaddr_un address = ChannelAddress(name);
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const HandOver handOver = Exchange(address, message);
        if (handOver != HandOver::NoInstance) {
            return handOver;
        }
        const int error = errno;
        if ((error != ENOENT && error != ECONNREFUSED && error != EAGAIN && error != EINTR) ||
            std::chrono::steady_clock::now() + RetryStep > deadline) {
            return HandOver::NoInstance;
        }
        std::this_thread::sleep_for(RetryStep);
    }
}

std::size_t TellEveryRunningInstance(std::string_view name, std::string_view message) {
    // Nothing is made here: without the folder no instance runs.
    const std::string folder = InstanceFolderPath();
    std::error_code missing;
    if (!std::filesystem::exists(folder, missing)) {
        return 0;
    }
    static_cast<void>(OpenOwnFolder(folder));
    std::size_t refused = 0;
    std::error_code error;
    for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string fileName = entry->path().filename().string();
        std::error_code ignored;
        if (!fileName.starts_with(name) || !fileName.ends_with(".socket") ||
            !entry->is_socket(ignored)) {
            continue;
        }
        const std::string path = entry->path().string();
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.size() >= sizeof(address.sun_path)) {
            continue;  // no instance can listen there
        }
        std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
        // A socket nobody listens on was left by an instance that ended: nothing to tell.
        if (Exchange(address, message) == HandOver::Refused) {
            ++refused;
        }
    }
    return refused;
}

}  // namespace glyphwell
