#pragma once

#include <chrono>
#include <memory>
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

// A program started with its arguments, killed and reaped when this object goes.
// Linux: posix_spawnp (a name without '/' is looked up in PATH; ChildProcess_posix.cpp).
// Windows: CreateProcessW; under Wine that also starts a Linux program named by its Linux
// path, such as /usr/bin/python3 (ChildProcess_win.cpp says what Wine then allows).
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv, ChildOptions options = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The process id; 0 for a Linux program started under Wine, which Windows does not see.
    int Pid() const;

    // The next line of stdout without its "\n"; throws on end of output or time-out.
    std::string ReadLine(std::chrono::milliseconds timeout);

    // Stdout up to and including the first line that contains needle.
    std::string ReadUntil(std::string_view needle, std::chrono::milliseconds timeout);

    void CloseStdin();

    // The exit status when the child has ended within the time.
    std::optional<int> Wait(std::chrono::milliseconds timeout);

    void Kill();

private:
    struct Handles;  // the platform's process and stdio handles

    // Appends what stdout brings within the time to pending_; false on time-out, throws
    // when the output has ended.
    bool ReadMore(std::chrono::milliseconds timeout);

    std::unique_ptr<Handles> handles_;
    std::string pending_;  // stdout read past the last line handed out
};

// Runs a program to its end with no input and no output; throws std::runtime_error
// naming the command when it cannot start or exits with a failure. Linux only: the
// programs it runs (openssl, the test corpus tools) are Linux tools; under Wine it always
// throws, naming the command.
void RunOrThrow(const std::vector<std::string>& argv);

}  // namespace glyphwell::testing
