#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace glyphwell {

// The running instance's local socket, in the same private per-user place as its
// single-instance lock (Linux: a socket in that 0700 folder, whose peers must be this user;
// Windows: a named pipe of this user's session that only this user may open). Other
// processes of the session hand it short requests (`glyphwell --capture`).
class InstanceChannel {
public:
    // What a taken message makes the instance do; run once the sender has heard that it
    // was taken.
    using Action = std::function<void()>;
    // The message's action, or an empty one when it is not taken. Runs on the channel's own
    // thread, as the action does: both must be quick (queue the work elsewhere).
    using Handler = std::function<Action(std::string_view message)>;

    // Listens under `name` for this session; only the holder of the single-instance lock
    // does, so a socket left by a crashed instance is replaced. Each connection's message
    // (no more than `maxBytes` up to its line end, within a second) goes to `handler`; the
    // sender hears whether it was taken, and the action runs when the sender confirms it
    // heard so: what the sender reports is what the instance does. Connections are served
    // side by side, so an idle or slow one holds up no other. Throws Error when the channel
    // cannot be opened.
    InstanceChannel(std::string_view name, std::size_t maxBytes, Handler handler);
    // Stops listening and waits for the channel's thread.
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    struct Listener;

private:
    std::unique_ptr<Listener> listener_;
};

enum class HandOver {
    Taken,       // the instance took the message
    Refused,     // it closed the connection without taking it
    NoInstance,  // nobody listened within the patience
};

// Sends one message to the instance listening under `name`, waiting up to `patience` for
// it to listen (an instance that has just taken the lock opens its channel a moment later).
[[nodiscard]] HandOver HandToRunningInstance(std::string_view name, std::string_view message,
                                             std::chrono::milliseconds patience);

// Gives one message to every instance of this user that listens under `name`, whatever its
// session (Windows: this logon session's), and answers how many did not take it. Throws
// Error when the instances' folder cannot be used.
[[nodiscard]] std::size_t TellEveryRunningInstance(std::string_view name, std::string_view message);

}  // namespace glyphwell
