#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "HugePages.h"

namespace glyphwell {

void PreferHugePages(void* data, std::size_t size) {
    constexpr std::size_t hugePage = std::size_t{2} << 20;
    if (size < 2 * hugePage) {
        return;
    }
    // Only whole pages inside the buffer; the allocator's own bytes around it stay as they are.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = (reinterpret_cast<std::uintptr_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

}  // namespace glyphwell
