#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace glyphwell::testing {
namespace {

using Clock = std::chrono::steady_clock;

void ClosePipeEnd(int& fd) {
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

// Both ends close on exec, so no other child keeps this one's stdin open; dup2 in the
// spawn clears the flag on the copy the child gets.
void MakePipe(int ends[2]) {
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
    }
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, ChildOptions options) {
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    if (options.pipeStdin) {
        MakePipe(in);
    }
    if (options.pipeStdout) {
        MakePipe(out);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (options.pipeStdin) {
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (options.pipeStdout) {
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    } else if (options.quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (options.quiet) {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }

    std::vector<char*> args;
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const int result = posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ClosePipeEnd(in[0]);
    ClosePipeEnd(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    if (result != 0) {
        ClosePipeEnd(stdin_);
        ClosePipeEnd(stdout_);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(result));
    }
}

ChildProcess::~ChildProcess() {
    ClosePipeEnd(stdin_);
    Kill();
    ClosePipeEnd(stdout_);
}

std::string ChildProcess::ReadLine(std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        if (const auto end = pending_.find('\n'); end != std::string::npos) {
            std::string line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return line;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            throw std::runtime_error("child output: time-out waiting for a line");
        }
        pollfd poller{stdout_, POLLIN, 0};
        const int ready = poll(&poller, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno != EINTR) {
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        if (ready <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = read(stdout_, buffer, sizeof buffer);
        if (got <= 0) {
            throw std::runtime_error("child output ended before a complete line");
        }
        pending_.append(buffer, static_cast<size_t>(got));
    }
}

std::string ChildProcess::ReadUntil(std::string_view needle, std::chrono::milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    std::string seen;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        std::string line = ReadLine(std::max(left, std::chrono::milliseconds(0)));
        seen += line;
        seen += '\n';
        if (line.find(needle) != std::string::npos) {
            return seen;
        }
    }
}

void ChildProcess::CloseStdin() {
    ClosePipeEnd(stdin_);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    if (status_ || pid_ < 0) {
        return status_;
    }
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            status_ = status;
            return status_;
        }
        if (done < 0 && errno != EINTR) {
            status_ = -1;
            return status_;
        }
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::Kill() {
    if (pid_ < 0 || status_) {
        return;
    }
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = status;
}

void RunOrThrow(const std::vector<std::string>& argv) {
    ChildProcess child(argv, ChildOptions{.pipeStdin = false, .pipeStdout = false, .quiet = true});
    const auto status = child.Wait(std::chrono::seconds(60));
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        std::string command;
        for (const auto& arg : argv) {
            command += arg + " ";
        }
        throw std::runtime_error("command failed: " + command);
    }
}

}  // namespace glyphwell::testing
