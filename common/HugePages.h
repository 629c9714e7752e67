#pragma once

#include <cstddef>

namespace glyphwell {

// Asks the system to back a large, not yet touched buffer with huge pages where it offers
// them: a 4K capture's three buffers would otherwise take some 30,000 page faults. Only a
// hint; small buffers and systems without the feature are left as they are.
void PreferHugePages(void* data, std::size_t size);

// Address space for size bytes straight from the system, readable and writable, huge pages
// preferred; pages become memory only when first written. Throws std::bad_alloc.
void* ReservePages(std::size_t size);

// Gives back the pages of a ReservePages block past its first kept bytes, without moving
// them. Returns the size to pass to ReleasePages from then on.
std::size_t ShrinkPages(void* data, std::size_t size, std::size_t kept);

// Gives a ReservePages block back whole.
void ReleasePages(void* data, std::size_t size) noexcept;

}  // namespace glyphwell
