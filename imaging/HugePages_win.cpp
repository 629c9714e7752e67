#include "HugePages.h"

namespace glyphwell {

// Large pages on Windows need a privilege that an ordinary user does not hold.
void PreferHugePages(void*, std::size_t) {}

}  // namespace glyphwell
