#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>

#include "common/Errors.h"
#include "common/FileMessages.h"
#include "store/SettingsLock.h"

namespace glyphwell {
namespace {

// One mutex per settings folder in this logon session: the folder's full path, folded to
// one case, without the backslashes that a mutex's name may not hold.
std::wstring MutexName(const std::filesystem::path& settingsFile) {
    std::error_code error;
    std::wstring folder = std::filesystem::absolute(settingsFile, error).parent_path().wstring();
    std::transform(folder.begin(), folder.end(), folder.begin(), [](wchar_t c) {
        return c == L'\\' || c == L'/' ? L'|' : static_cast<wchar_t>(std::towlower(c));
    });
    return L"Local\\Glyphwell-settings-" + folder.substr(0, MAX_PATH - 32);
}

}  // namespace

struct SettingsLock::Held {
    HANDLE mutex = nullptr;
    bool owned = false;
};

SettingsLock::SettingsLock(const std::filesystem::path& settingsFile,
                           std::chrono::milliseconds patience)
    : held_(std::make_unique<Held>()) {
    held_->mutex = CreateMutexW(nullptr, FALSE, MutexName(settingsFile).c_str());
    if (held_->mutex == nullptr) {
        return;  // no mutex to be had: the save goes on alone
    }
    const DWORD waited = WaitForSingleObject(held_->mutex, static_cast<DWORD>(patience.count()));
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(held_->mutex);
        held_->mutex = nullptr;
        throw Error(SettingsHeldMessage(settingsFile));
    }
    held_->owned = true;  // an abandoned one was left by a run that ended: it is ours now
}

SettingsLock::~SettingsLock() {
    if (held_->mutex != nullptr) {
        if (held_->owned) {
            ReleaseMutex(held_->mutex);
        }
        CloseHandle(held_->mutex);
    }
}

std::string SettingsHeldMessage(const std::filesystem::path& settingsFile) {
    return "另一个 Glyphwell 正在使用“" + PathUtf8(settingsFile) + "”，请等它结束后再试";
}

}  // namespace glyphwell
