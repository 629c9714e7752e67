#pragma once

#include <cstddef>

namespace glyphwell {

// Asks the system to back a large, not yet touched buffer with huge pages where it offers
// them: a 4K capture's three buffers would otherwise take some 30,000 page faults. Only a
// hint; small buffers and systems without the feature are left as they are.
void PreferHugePages(void* data, std::size_t size);

}  // namespace glyphwell
