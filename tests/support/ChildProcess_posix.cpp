/*
 * Runs child processes on Linux with posix_spawnp, pipes and waitpid. The constructor connects the
 * child's stdio and keeps only the parent's pipe ends; ReadMore then feeds the line reader from
 * the stdout pipe. Wait and Kill both reap the child and record its status, after which neither
 * touches the process id again, since the system may reuse it. RunOrThrow puts these together for
 * commands that must succeed.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "tests/support/ChildProcess.h"

extern char** environ;

namespace glyphwell::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Setting -1 makes a second call harmless, as when CloseStdin is followed by the destructor; the
// old number could by then belong to another file.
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

struct ChildProcess::Handles {
    pid_t pid = -1;
    int input = -1;   // our end of its stdin pipe
    int output = -1;  // our end of its stdout pipe
    // The raw waitpid status, not the exit code: exit(1) is stored as 256. It is -1 when waiting
    // failed, and empty until the child is reaped.
    std::optional<int> status;
};

ChildProcess::ChildProcess(const std::vector<std::string>& argv, ChildOptions options)
    : handles_(std::make_unique<Handles>()) {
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
        // Without a pipe the child sees end of input at once and cannot read the test's own stdin.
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
        // The pointers borrow argv's strings, which outlive the spawn call. argv must have the
        // program as its first element.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const int result =
        posix_spawnp(&handles_->pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copies by now. If the parent kept the write end of stdout, reading
    // would never see the end of the output.
    ClosePipeEnd(in[0]);
    ClosePipeEnd(out[1]);
    handles_->input = in[1];
    handles_->output = out[0];
    // posix_spawnp returns the error number. The destructor does not run when a constructor
    // throws, so the remaining ends are closed here.
    if (result != 0) {
        ClosePipeEnd(handles_->input);
        ClosePipeEnd(handles_->output);
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(result));
    }
}

ChildProcess::~ChildProcess() {
    ClosePipeEnd(handles_->input);
    Kill();
    ClosePipeEnd(handles_->output);
}

int ChildProcess::Pid() const {
    return handles_->pid;
}

bool ChildProcess::ReadMore(std::chrono::milliseconds timeout) {
    pollfd poller{handles_->output, POLLIN, 0};
    const int ready = poll(&poller, 1, static_cast<int>(timeout.count()));
    if (ready < 0 && errno != EINTR) {
        throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    }
    // Zero is a time-out and a negative value here an interrupted call; ReadLine works out the
    // time left and decides whether to go on.
    if (ready <= 0) {
        return false;
    }
    char buffer[4096];
    const ssize_t got = read(handles_->output, buffer, sizeof buffer);
    // End of output is an error even if pending_ holds the start of a line.
    if (got <= 0) {
        throw std::runtime_error("child output ended before a complete line");
    }
    pending_.append(buffer, static_cast<size_t>(got));
    return true;
}

void ChildProcess::CloseStdin() {
    ClosePipeEnd(handles_->input);
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    Handles& child = *handles_;
    if (child.status || child.pid < 0) {
        return child.status;
    }
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child.pid, &status, WNOHANG);
        if (done == child.pid) {
            child.status = status;
            return child.status;
        }
        // The child can no longer be waited for, so it counts as ended with -1, which WIFEXITED
        // does not take for a normal exit.
        if (done < 0 && errno != EINTR) {
            child.status = -1;
            return child.status;
        }
        // Checked after waitpid, so a time-out of zero still asks once.
        if (Clock::now() >= deadline) {
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void ChildProcess::Kill() {
    Handles& child = *handles_;
    if (child.pid < 0 || child.status) {
        return;
    }
    kill(child.pid, SIGKILL);
    int status = 0;
    // Waiting after the signal reaps the child, so no zombie remains.
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.status = status;
}

void RunOrThrow(const std::vector<std::string>& argv) {
    ChildProcess child(argv, ChildOptions{.pipeStdin = false, .pipeStdout = false, .quiet = true});
    const auto status = child.Wait(std::chrono::seconds(60));
    // No status after 60 seconds is a failure too; the child's destructor then kills it as the
    // exception leaves.
    if (!status || !WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        std::string command;
        for (const auto& arg : argv) {
            command += arg + " ";
        }
        throw std::runtime_error("command failed: " + command);
    }
}

}  // namespace glyphwell::testing
