#include <windows.h>

#include <string>

#include "app/SingleInstance.h"
#include "common/Errors.h"
#include "common/WideText.h"
#include "store/FileAccess.h"

namespace glyphwell {

bool HoldSingleInstanceLock(std::string_view name) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, ToWide(name).c_str());
    if (mutex == nullptr) {
        // Denied access means a mutex of that name made by someone else, with rights that
        // shut this user out: nobody is kept out without a word.
        throw Error("无法创建锁“" + std::string(name) + "”。" +
                    SystemErrorText(static_cast<int>(GetLastError())));
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    // Kept open on purpose until the process ends: the system then disposes of it.
    return true;
}

}  // namespace glyphwell
