/*
 * Maps and unmaps anonymous memory directly, aligning large blocks to 2 MiB so that huge pages can
 * back them. Sizes are rounded up to whole pages in the same way when reserving, shrinking and
 * releasing, so a caller can pass back the size it asked for or the one ShrinkPages returned.
 */
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <new>

#include "common/HugePages.h"

namespace glyphwell {
namespace {

constexpr std::size_t HugePage = std::size_t{2} << 20;

std::uintptr_t PageSize() {
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    return page;
}

// The mask works only when unit is a power of two.
std::uintptr_t RoundUp(std::uintptr_t value, std::uintptr_t unit) {
    return (value + unit - 1) & ~(unit - 1);
}

}  // namespace

void PreferHugePages(void* data, std::size_t size) {
    if (size < 2 * HugePage) {
        return;
    }
    // Only whole pages inside the buffer; the allocator's own bytes around it stay as they are.
    const std::uintptr_t page = PageSize();
    const auto begin = RoundUp(reinterpret_cast<std::uintptr_t>(data), page);
    const auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(page - 1);
    if (end > begin) {
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    }
}

void* ReservePages(std::size_t size) {
    size = RoundUp(size == 0 ? 1 : size, PageSize());
    // A huge page needs an address on a huge-page boundary: map one huge page more and
    // cut the block out on that boundary.
    const bool huge = size >= 2 * HugePage;
    // For 4 MiB, 6 MiB are mapped. If they start at 3 MiB, the block begins at 4 MiB, and 1 MiB is
    // unmapped on each side.
    const std::size_t mapped = huge ? size + HugePage : size;
    void* block = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) {
        throw std::bad_alloc();
    }
    if (!huge) {
        return block;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const auto begin = RoundUp(start, HugePage);
    if (begin > start) {
        munmap(block, begin - start);
    }
    const std::uintptr_t after = start + mapped - (begin + size);
    if (after > 0) {
        munmap(reinterpret_cast<void*>(begin + size), after);
    }
    madvise(reinterpret_cast<void*>(begin), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(begin);
}

std::size_t ShrinkPages(void* data, std::size_t size, std::size_t kept) {
    const std::uintptr_t page = PageSize();
    const std::size_t total = RoundUp(size == 0 ? 1 : size, page);
    // At least one page stays mapped even when kept is 0, so the block still has something to
    // release. With 4096-byte pages, size 10000 and kept 5000 give 12288 and 8192: the last page
    // goes and 8192 is returned.
    const std::size_t keep = RoundUp(kept == 0 ? 1 : kept, page);
    if (keep < total) {
        munmap(static_cast<char*>(data) + keep, total - keep);
    }
    return keep < total ? keep : total;
}

void ReleasePages(void* data, std::size_t size) noexcept {
    munmap(data, RoundUp(size == 0 ? 1 : size, PageSize()));
}

}  // namespace glyphwell
