#include <windows.h>

#include <new>

#include "common/HugePages.h"

namespace glyphwell {

// Large pages on Windows need a privilege that an ordinary user does not hold.
void PreferHugePages(void*, std::size_t) {}

void* ReservePages(std::size_t size) {
    // Committed pages still take memory only when first written.
    void* block =
        VirtualAlloc(nullptr, size == 0 ? 1 : size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

std::size_t ShrinkPages(void* data, std::size_t size, std::size_t kept) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const std::size_t page = info.dwPageSize;
    const std::size_t keep = (kept + page - 1) / page * page;
    if (keep < size) {
        // Decommitted, still reserved: the whole block goes back at release.
        VirtualFree(static_cast<char*>(data) + keep, size - keep, MEM_DECOMMIT);
    }
    return size;
}

void ReleasePages(void* data, std::size_t) noexcept {
    VirtualFree(data, 0, MEM_RELEASE);
}

}  // namespace glyphwell
