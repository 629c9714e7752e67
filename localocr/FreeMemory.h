#pragma once

namespace glyphwell {

// Gives the memory the allocator holds free back to the system: after a large press its
// arenas keep hundreds of MB that the next press may never need.
void ReturnFreeMemory();

}  // namespace glyphwell
