#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace glyphwell::testing {

struct ChildOptions {
    bool pipeStdin = false;   // keep a pipe to its stdin (closing it tells the child to end)
    bool pipeStdout = false;  // read its stdout with ReadLine / ReadUntil
    bool quiet = false;       // stdout (unless piped) and stderr go to /dev/null
};

// A program started with posix_spawnp (a name without '/' is looked up in PATH); killed and
// reaped when this object goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv, ChildOptions options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return pid_; }

    // The next line of stdout without its "\n"; throws on end of output or time-out.
    std::string ReadLine(std::chrono::milliseconds timeout);

    // Stdout up to and including the first line that contains needle.
    std::string ReadUntil(std::string_view needle, std::chrono::milliseconds timeout);

    void CloseStdin();

    // The exit status when the child has ended within the time.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

    void Kill();

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdout_ = -1;
    std::string pending_;  // stdout read past the last line handed out
    std::optional<int> status_;
};

// Runs a program to its end with no input and no output; throws std::runtime_error
// naming the command when it cannot start or exits with a failure.
void RunOrThrow(const std::vector<std::string>& argv);

}  // namespace glyphwell::testing
