#include <windows.h>
// after windows.h
#include <sddl.h>

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/InstanceChannel.h"
#include "common/Errors.h"
#include "common/WideText.h"
#include "store/FileAccess.h"

namespace glyphwell {
namespace {

constexpr DWORD ReadPatienceMs = 1000;
constexpr DWORD AnswerPatienceMs = 3000;
// Longer than the sender's wait for the answer: a sender that heard "taken" has every
// chance to say so before the instance gives up on it.
constexpr DWORD ConfirmPatienceMs = 10000;
constexpr std::chrono::milliseconds RetryStep{20};
constexpr std::string_view TakenAnswer = "OK\n";
constexpr std::string_view ConfirmLine = "GO\n";
// Connections served at once; more wait for a free one.
constexpr std::size_t MaxPeers = 32;

// Closes a kernel handle at the end of its life.
class Handle {
public:
    explicit Handle(HANDLE handle = nullptr) : handle_(handle) {}
    ~Handle() { Reset(); }
    Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept {
        Reset();
        handle_ = std::exchange(other.handle_, nullptr);
        return *this;
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    [[nodiscard]] HANDLE Get() const { return handle_; }
    [[nodiscard]] bool Valid() const {
        return handle_ != nullptr && handle_ != INVALID_HANDLE_VALUE;
    }

private:
    void Reset() {
        if (Valid()) {
            CloseHandle(handle_);
        }
        handle_ = nullptr;
    }
    HANDLE handle_;
};

[[noreturn]] void ThrowSystemError(const std::string& what) {
    throw Error(what + " " + SystemErrorText(static_cast<int>(GetLastError())));
}

// The user's security identifier as text ("S-1-5-21-..."): part of the pipe's name and the
// one entry of its access list.
std::wstring UserSid() {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) {
        ThrowSystemError("无法读取当前用户的身份。");
    }
    const Handle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::string buffer(size, '\0');
    if (!GetTokenInformation(token.Get(), TokenUser, buffer.data(), size, &size)) {
        ThrowSystemError("无法读取当前用户的身份。");
    }
    const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
    LPWSTR text = nullptr;
    if (!ConvertSidToStringSidW(user->User.Sid, &text)) {
        ThrowSystemError("无法读取当前用户的身份。");
    }
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

// One name per user and logon session: "\\.\pipe\Glyphwell-<session>-<user>".
std::wstring PipeName(std::string_view name, const std::wstring& sid) {
    DWORD session = 0;
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return L"\\\\.\\pipe\\" + ToWide(name) + L"-" + std::to_wstring(session) + L"-" + sid;
}

// Waits for an overlapped operation on `handle`; false when it failed or ran out of time
// (it is then cancelled).
bool Finish(HANDLE handle, OVERLAPPED& overlapped, BOOL started, DWORD patienceMs,
            DWORD& transferred) {
    if (!started && GetLastError() != ERROR_IO_PENDING) {
        return false;
    }
    if (WaitForSingleObject(overlapped.hEvent, patienceMs) != WAIT_OBJECT_0) {
        CancelIoEx(handle, &overlapped);
        GetOverlappedResult(handle, &overlapped, &transferred, TRUE);
        return false;
    }
    return GetOverlappedResult(handle, &overlapped, &transferred, FALSE) != 0;
}

// One line of at most maxBytes from the pipe within the patience.
std::optional<std::string> ReadLine(HANDLE pipe, std::size_t maxBytes, DWORD patienceMs) {
    const ULONGLONG deadline = GetTickCount64() + patienceMs;
    const Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::string text;
    char buffer[256];
    while (text.size() <= maxBytes) {
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) {
            return std::nullopt;
        }
        OVERLAPPED overlapped{};
        overlapped.hEvent = event.Get();
        ResetEvent(event.Get());
        DWORD got = 0;
        const BOOL started = ReadFile(pipe, buffer, sizeof buffer, nullptr, &overlapped);
        if (!Finish(pipe, overlapped, started, static_cast<DWORD>(deadline - now), got) ||
            got == 0) {
            return std::nullopt;
        }
        text.append(buffer, got);
        if (const auto end = text.find('\n'); end != std::string::npos) {
            return end + 1 == text.size() && text.size() <= maxBytes ? std::optional(text)
                                                                     : std::nullopt;
        }
    }
    return std::nullopt;
}

bool WriteAll(HANDLE pipe, std::string_view bytes, DWORD patienceMs) {
    const Handle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.Get();
    DWORD written = 0;
    const BOOL started =
        WriteFile(pipe, bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &overlapped);
    return Finish(pipe, overlapped, started, patienceMs, written) && written == bytes.size();
}

}  // namespace

struct InstanceChannel::Listener {
    std::wstring pipeName;
    std::wstring access;  // the access list: this user alone
    std::size_t maxBytes = 0;
    Handler handler;
    Handle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    Handle first;  // the first instance of the pipe, made while the constructor runs
    std::thread thread;

    Handle MakeInstance(bool firstInstance) const {
        SECURITY_ATTRIBUTES attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(
                access.c_str(), SDDL_REVISION_1, &attributes.lpSecurityDescriptor, nullptr)) {
            ThrowSystemError("无法建立通道的访问控制列表。");
        }
        // Only one program may own the name: a pipe of that name made by anyone else first
        // makes this fail instead of sharing it.
        const DWORD openMode = PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED |
                               (firstInstance ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0);
        Handle pipe(CreateNamedPipeW(
            pipeName.c_str(), openMode,
            PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
            PIPE_UNLIMITED_INSTANCES, 256, 256, 0, &attributes));
        LocalFree(attributes.lpSecurityDescriptor);
        if (!pipe.Valid()) {
            ThrowSystemError("Cannot open the channel " + ToUtf8(pipeName) + ".");
        }
        return pipe;
    }

    // One connection: its request, the answer, and the action once the sender confirms it
    // heard the answer, so that what the sender reports is what the instance does.
    void ServeOne(const Handle& pipe) const {
        const std::optional<std::string> message = ReadLine(pipe.Get(), maxBytes, ReadPatienceMs);
        const Action action = message ? handler(*message) : Action();
        if (action && WriteAll(pipe.Get(), TakenAnswer, ReadPatienceMs) &&
            ReadLine(pipe.Get(), ConfirmLine.size(), ConfirmPatienceMs) == ConfirmLine) {
            action();
        }
        DisconnectNamedPipe(pipe.Get());
    }

    // Each connection is served on a thread of its own while the next instance of the pipe
    // waits for the next sender: an idle or slow peer holds up no other.
    void Serve() {
        Handle pipe = std::move(first);
        const Handle connected(CreateEventW(nullptr, TRUE, FALSE, nullptr));
        std::vector<std::future<void>> serving;
        for (;;) {
            std::erase_if(serving, [](const std::future<void>& one) {
                return one.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            });
            if (serving.size() >= MaxPeers) {
                serving.front().wait();
                continue;
            }
            OVERLAPPED overlapped{};
            overlapped.hEvent = connected.Get();
            ResetEvent(connected.Get());
            const BOOL started = ConnectNamedPipe(pipe.Get(), &overlapped);
            const DWORD error = started ? ERROR_SUCCESS : GetLastError();
            if (error == ERROR_IO_PENDING) {
                const HANDLE waited[2] = {connected.Get(), stop.Get()};
                if (WaitForMultipleObjects(2, waited, FALSE, INFINITE) != WAIT_OBJECT_0) {
                    CancelIoEx(pipe.Get(), &overlapped);
                    DWORD ignored = 0;
                    GetOverlappedResult(pipe.Get(), &overlapped, &ignored, TRUE);
                    return;  // told to stop; the futures wait for the peers being served
                }
            } else if (error != ERROR_PIPE_CONNECTED && error != ERROR_SUCCESS) {
                return;
            }
            Handle next;
            try {
                next = MakeInstance(false);
            } catch (const Error&) {
                ServeOne(pipe);  // no second instance: this one is served, then reused
                continue;
            }
            serving.push_back(std::async(
                std::launch::async,
                [this, peer = std::make_shared<Handle>(std::move(pipe))] { ServeOne(*peer); }));
            pipe = std::move(next);
        }
    }
};

InstanceChannel::InstanceChannel(std::string_view name, std::size_t maxBytes, Handler handler)
    : listener_(std::make_unique<Listener>()) {
    Listener& listener = *listener_;
    const std::wstring sid = UserSid();
    listener.pipeName = PipeName(name, sid);
    listener.access = L"D:P(A;;GA;;;" + sid + L")";
    listener.maxBytes = maxBytes;
    listener.handler = std::move(handler);
    listener.first = listener.MakeInstance(true);
    listener.thread = std::thread([&listener] { listener.Serve(); });
}

InstanceChannel::~InstanceChannel() {
    SetEvent(listener_->stop.Get());
    listener_->thread.join();
}

HandOver HandToRunningInstance(std::string_view name, std::string_view message,
                               std::chrono::milliseconds patience) {
    const std::wstring pipeName = PipeName(name, UserSid());
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        Handle pipe(CreateFileW(
            pipeName.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
            FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr));
        if (pipe.Valid()) {
            if (!WriteAll(pipe.Get(), message, AnswerPatienceMs)) {
                return HandOver::Refused;
            }
            // The instance acts only once it hears that its answer came in time.
            const std::optional<std::string> answer =
                ReadLine(pipe.Get(), TakenAnswer.size(), AnswerPatienceMs);
            return answer == TakenAnswer && WriteAll(pipe.Get(), ConfirmLine, AnswerPatienceMs)
                       ? HandOver::Taken
                       : HandOver::Refused;
        }
        const DWORD error = GetLastError();
        if ((error != ERROR_FILE_NOT_FOUND && error != ERROR_PIPE_BUSY) ||
            std::chrono::steady_clock::now() + RetryStep > deadline) {
            return HandOver::NoInstance;
        }
        std::this_thread::sleep_for(RetryStep);
    }
}

// The pipe's name holds the logon session: this session's instance is the one there is.
std::size_t TellEveryRunningInstance(std::string_view name, std::string_view message) {
    return HandToRunningInstance(name, message, std::chrono::milliseconds(0)) == HandOver::Refused
               ? 1
               : 0;
}

}  // namespace glyphwell
