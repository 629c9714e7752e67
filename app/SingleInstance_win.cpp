#include <windows.h>

#include <string>

#include "app/SingleInstance.h"
#include "common/WideText.h"

namespace glyphwell {

bool HoldSingleInstanceLock(std::string_view name) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, ToWide(name).c_str());
    if (mutex == nullptr) {
        return false;
    }
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return false;
    }
    // Kept open on purpose until the process ends: the system then disposes of it.
    return true;
}

}  // namespace glyphwell
