// Wine starts a Linux program from CreateProcessW (the test service is /usr/bin/python3),
// on its own terms: the program gets no process handle or id, as Wine runs it outside
// its own processes, and of the standard handles it receives only those that are Linux
// file descriptors underneath. A pipe of CreatePipe is none (Wine keeps pipes in its
// server); a socket is. So the child's stdin and stdout are the far ends of loopback TCP
// connections, which a Windows program accepts as standard handles too (non-overlapped
// sockets), and a child without a process handle counts as ended when its stdout ends.

// winsock2.h must come before windows.h.
#include <winsock2.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace glyphwell::testing {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& what, unsigned long error) {
    throw std::runtime_error(what + ": error " + std::to_string(error));
}

class Socket {
public:
    Socket() = default;
    explicit Socket(SOCKET socket) : socket_(socket) {}
    ~Socket() { Close(); }
    Socket(Socket&& other) noexcept : socket_(std::exchange(other.socket_, INVALID_SOCKET)) {}
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) {
            Close();
            socket_ = std::exchange(other.socket_, INVALID_SOCKET);
        }
        return *this;
    }

    SOCKET Get() const { return socket_; }
    bool Open() const { return socket_ != INVALID_SOCKET; }
    void Close() {
        if (socket_ != INVALID_SOCKET) {
            ::closesocket(socket_);
            socket_ = INVALID_SOCKET;
        }
    }

private:
    SOCKET socket_ = INVALID_SOCKET;
};

struct HandleCloser {
    void operator()(HANDLE handle) const { ::CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

void StartWinsock() {
    static const int result = [] {
        WSADATA data;
        return ::WSAStartup(MAKEWORD(2, 2), &data);
    }();
    if (result != 0) {
        Fail("WSAStartup", static_cast<unsigned long>(result));
    }
}

sockaddr_in AddressOf(SOCKET socket, bool peer) {
    sockaddr_in address{};
    int length = sizeof address;
    auto* raw = reinterpret_cast<sockaddr*>(&address);
    if ((peer ? ::getpeername(socket, raw, &length) : ::getsockname(socket, raw, &length)) != 0) {
        Fail("getsockname", static_cast<unsigned long>(::WSAGetLastError()));
    }
    return address;
}

struct Connection {
    Socket ours;    // overlapped, never inherited
    Socket theirs;  // non-overlapped (a standard handle must be), inheritable
};

// The two ends of a TCP connection on 127.0.0.1.
Connection LoopbackConnection() {
    Socket listener(::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                 WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
    Socket theirs(::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, 0));
    if (!listener.Open() || !theirs.Open()) {
        Fail("WSASocketW", static_cast<unsigned long>(::WSAGetLastError()));
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
    if (::bind(listener.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener.Get(), 1) != 0) {
        Fail("listen", static_cast<unsigned long>(::WSAGetLastError()));
    }
    address = AddressOf(listener.Get(), false);
    if (::connect(theirs.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        Fail("connect", static_cast<unsigned long>(::WSAGetLastError()));
    }
    Socket ours(::accept(listener.Get(), nullptr, nullptr));
    if (!ours.Open()) {
        Fail("accept", static_cast<unsigned long>(::WSAGetLastError()));
    }
    // Another local program could have connected first; only our own end is accepted.
    const sockaddr_in peer = AddressOf(ours.Get(), true);
    const sockaddr_in own = AddressOf(theirs.Get(), false);
    if (peer.sin_port != own.sin_port || peer.sin_addr.s_addr != own.sin_addr.s_addr) {
        throw std::runtime_error("a stranger connected to a child's stdio listener");
    }
    ::SetHandleInformation(reinterpret_cast<HANDLE>(ours.Get()), HANDLE_FLAG_INHERIT, 0);
    ::SetHandleInformation(reinterpret_cast<HANDLE>(theirs.Get()), HANDLE_FLAG_INHERIT,
                           HANDLE_FLAG_INHERIT);
    return Connection{std::move(ours), std::move(theirs)};
}

std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) {
        return {};
    }
    const int size =
        ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                          size);
    return wide;
}

// One argument as CommandLineToArgvW splits it back out of a command line (Wine splits
// a Linux program's command line by the same rules).
std::wstring Quoted(const std::wstring& argument) {
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        return argument;
    }
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes double only before a quote, which gets one more of its own.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        quoted += c;
        backslashes = 0;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

UniqueHandle NullDevice() {
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    HANDLE device =
        ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      &inheritable, OPEN_EXISTING, 0, nullptr);
    if (device == INVALID_HANDLE_VALUE) {
        Fail("NUL", ::GetLastError());
    }
    return UniqueHandle(device);
}

// Receives what the socket brings within the time: the bytes, or nullopt on time-out;
// an empty string when the other end has closed.
std::optional<std::string> ReceiveSome(SOCKET socket, std::chrono::milliseconds timeout) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    const long milliseconds = static_cast<long>(std::max<long long>(timeout.count(), 0));
    timeval wait{milliseconds / 1000, milliseconds % 1000 * 1000};
    const int ready = ::select(0, &readable, nullptr, nullptr, &wait);
    if (ready == SOCKET_ERROR) {
        Fail("select", static_cast<unsigned long>(::WSAGetLastError()));
    }
    if (ready == 0) {
        return std::nullopt;
    }
    char buffer[4096];
    const int got = ::recv(socket, buffer, sizeof buffer, 0);
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

}  // namespace

struct ChildProcess::Handles {
    UniqueHandle process;  // none for a Linux program started under Wine
    unsigned long id = 0;
    Socket input;   // our end of its stdin
    Socket output;  // our end of its stdout
    std::optional<int> status;
};

ChildProcess::ChildProcess(const std::vector<std::string>& argv, ChildOptions options)
    : handles_(std::make_unique<Handles>()) {
    StartWinsock();
    Connection in;
    Connection out;
    if (options.pipeStdin) {
        in = LoopbackConnection();
    }
    if (options.pipeStdout) {
        out = LoopbackConnection();
    }
    const UniqueHandle nullDevice = NullDevice();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput =
        options.pipeStdin ? reinterpret_cast<HANDLE>(in.theirs.Get()) : nullDevice.get();
    startup.hStdOutput = options.pipeStdout ? reinterpret_cast<HANDLE>(out.theirs.Get())
                         : options.quiet    ? nullDevice.get()
                                            : ::GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = options.quiet ? nullDevice.get() : ::GetStdHandle(STD_ERROR_HANDLE);

    std::wstring commandLine;
    for (const auto& argument : argv) {
        commandLine += (commandLine.empty() ? L"" : L" ") + Quoted(Wide(argument));
    }
    // The child's ends are inheritable only until they are closed below: children are
    // started from one thread at a time in the tests, so no other child takes them.
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                          &startup, &started)) {
        Fail("cannot start " + argv[0], ::GetLastError());
    }
    if (started.hThread != nullptr) {
        ::CloseHandle(started.hThread);
    }
    handles_->process.reset(started.hProcess);
    handles_->id = handles_->process ? started.dwProcessId : 0;
    handles_->input = std::move(in.ours);
    handles_->output = std::move(out.ours);
    if (!handles_->process && !options.pipeStdout) {
        throw std::runtime_error(argv[0] +
                                 " runs without a process handle (a Linux program under Wine): "
                                 "only a piped stdout can tell when it ends");
    }
}

ChildProcess::~ChildProcess() {
    handles_->input.Close();
    Kill();
}

int ChildProcess::Pid() const {
    return static_cast<int>(handles_->id);
}

bool ChildProcess::ReadMore(std::chrono::milliseconds timeout) {
    const std::optional<std::string> got = ReceiveSome(handles_->output.Get(), timeout);
    if (!got) {
        return false;
    }
    if (got->empty()) {
        throw std::runtime_error("child output ended before a complete line");
    }
    pending_ += *got;
    return true;
}

void ChildProcess::CloseStdin() {
    handles_->input.Close();
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds timeout) {
    Handles& child = *handles_;
    if (child.status) {
        return child.status;
    }
    if (child.process) {
        const auto milliseconds = std::max<long long>(timeout.count(), 0);
        if (::WaitForSingleObject(child.process.get(), static_cast<DWORD>(milliseconds)) !=
            WAIT_OBJECT_0) {
            return std::nullopt;
        }
        DWORD code = 0;
        ::GetExitCodeProcess(child.process.get(), &code);
        child.status = static_cast<int>(code);
        return child.status;
    }
    // A Linux program under Wine: it has ended when its stdout has. Its exit status is
    // out of sight and reported as 0.
    const auto deadline = Clock::now() + timeout;
    while (child.output.Open()) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        const std::optional<std::string> got = ReceiveSome(child.output.Get(), left);
        if (!got) {
            return std::nullopt;
        }
        if (got->empty()) {
            child.output.Close();
        }
        pending_ += *got;
    }
    child.status = 0;
    return child.status;
}

void ChildProcess::Kill() {
    Handles& child = *handles_;
    if (child.status) {
        return;
    }
    if (child.process) {
        ::TerminateProcess(child.process.get(), 1);
        ::WaitForSingleObject(child.process.get(), INFINITE);
        DWORD code = 1;
        ::GetExitCodeProcess(child.process.get(), &code);
        child.status = static_cast<int>(code);
        return;
    }
    // Nothing reaches a Linux program from here but the end of its stdin and stdout.
    child.input.Close();
    child.output.Close();
    child.status = -1;
}

void RunOrThrow(const std::vector<std::string>& argv) {
    // A Linux program started from under Wine gives no exit status to judge it by: what a
    // test would run this way is run by the Linux side beforehand (tools/windows/test.sh).
    std::string command;
    for (const auto& arg : argv) {
        command += arg + " ";
    }
    throw std::runtime_error("cannot run under Wine, run on Linux first: " + command);
}

}  // namespace glyphwell::testing
