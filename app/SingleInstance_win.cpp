#include <windows.h>

#include <string>

#include "app/SingleInstance.h"

namespace glyphwell {

bool HoldSingleInstanceLock(std::string_view name) {
    const std::wstring wideName(name.begin(), name.end());  // the product name is ASCII
    HANDLE mutex = CreateMutexW(nullptr, TRUE, wideName.c_str());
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
