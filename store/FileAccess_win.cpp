/*
 * Implements the file access functions with the Win32 API. A replacement goes through a new file
 * in the target's folder: write, flush, close, then move over the target, in that order. Failures
 * become an Error that names the target file, not the temporary one, with the system's own text
 * for the code.
 */
#include <windows.h>

#include <memory>
#include <random>
#include <string>

#include "common/Errors.h"
#include "common/WideText.h"
#include "store/FileAccess.h"
#include "store/TemporaryFile.h"

namespace glyphwell {
namespace {

// unique_ptr skips only null by itself, while CreateFileW reports failure as INVALID_HANDLE_VALUE,
// so that value is tested here.
struct HandleCloser {
    void operator()(HANDLE handle) const {
        if (handle != INVALID_HANDLE_VALUE && handle != nullptr) {
            ::CloseHandle(handle);
        }
    }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

struct LocalFreer {
    void operator()(void* memory) const { ::LocalFree(memory); }
};

[[noreturn]] void ThrowCannotCreate(const std::filesystem::path& file, DWORD code) {
    throw Error(CannotCreateFileMessage(file, SystemErrorText(static_cast<int>(code))));
}

}  // namespace

void CreateFolderFor(const std::filesystem::path& file) {
    for (const std::filesystem::path& folder : MissingFoldersOf(file)) {
        // The user's own profile folders carry the user's permissions; these inherit them.
        if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
            // CreateDirectoryW makes just the last folder of a path, hence the outermost-first
            // order. A folder that appeared since the search is accepted.
            const DWORD code = ::GetLastError();
            if (code != ERROR_ALREADY_EXISTS) {
                ThrowCannotCreate(file, code);
            }
        }
    }
}

std::string SystemErrorText(int code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, which
    // must be released with LocalFree. IGNORE_INSERTS leaves placeholders such as %1 alone, as no
    // arguments are passed for them.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const std::unique_ptr<void, LocalFreer> owner(buffer);
    if (length == 0) {
        return "System Error.  Code: " + std::to_string(code) + ".";
    }
    std::string text = ToUtf8(std::wstring_view(buffer, length));
    // System messages end in a line break: "Access is denied.\r\n" becomes "Access is denied."
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

bool CanReplaceFile(const std::filesystem::path& file) {
    const DWORD folder = ::GetFileAttributesW(file.parent_path().c_str());
    const DWORD existing = ::GetFileAttributesW(file.c_str());
    // A file whose attributes cannot be had passes, as that is how a missing one shows itself.
    return folder != INVALID_FILE_ATTRIBUTES && (folder & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
           (existing == INVALID_FILE_ATTRIBUTES ||
            (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0);
}

void ReplaceFileContents(const std::filesystem::path& file, std::string_view bytes) {
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) {
        folder = L".";
    }
    std::random_device random;
    std::filesystem::path tempPath;
    HANDLE raw = INVALID_HANDLE_VALUE;
    // CREATE_NEW refuses a name that is already taken, so no existing file is overwritten. Only
    // that refusal leads to another random name, for at most 100 attempts; other errors throw at
    // once.
    for (int attempt = 0; raw == INVALID_HANDLE_VALUE; ++attempt) {
        tempPath = folder / (file.filename().wstring() + L"." +
                             std::to_wstring(static_cast<unsigned>(random())) + L".tmp");
        // No sharing while it is written, as for the file it replaces.
        raw = ::CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
        const DWORD code = ::GetLastError();
        if (raw == INVALID_HANDLE_VALUE && (code != ERROR_FILE_EXISTS || attempt == 99)) {
            ThrowCannotCreate(file, code);
        }
    }
    UniqueHandle handle(raw);
    TemporaryFile temp(tempPath);

    // WriteFile takes a 32-bit count, so each call gets at most 1 GiB: 2.5 GiB goes out as 1, 1
    // and 0.5. Advancing by the count really written also covers a short write. Empty input skips
    // the loop and leaves an empty file.
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(bytes.size() > 1u << 30 ? 1u << 30 : bytes.size());
        DWORD written = 0;
        if (!::WriteFile(handle.get(), bytes.data(), chunk, &written, nullptr)) {
            ThrowCannotCreate(file, ::GetLastError());
        }
        bytes.remove_prefix(written);
    }
    if (!::FlushFileBuffers(handle.get())) {
        ThrowCannotCreate(file, ::GetLastError());
    }
    // Closed before the move: the handle was opened without sharing, so the file could not be
    // renamed while it is open.
    handle.reset();
    // Fails, leaving the old file, while another program holds it open without sharing.
    if (!::MoveFileExW(temp.Path().c_str(), file.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ThrowCannotCreate(file, ::GetLastError());
    }
    // Reached only once the move has succeeded and the temporary name is gone.
    temp.Commit();
}

}  // namespace glyphwell
