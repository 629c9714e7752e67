#pragma once

namespace glyphwell {

// Gives the memory the allocator holds free back to the system: after a large press its
// arenas keep hundreds of MB that the next press may never need.
void ReturnFreeMemory();

// Has blocks of a megabyte or more (the nets' buffers for a line or a picture) mapped on
// their own and handed back to the system when freed, instead of kept in the allocator's
// heaps: glibc otherwise raises that threshold to the largest block freed, and a press on
// 15 threads left over 400 MB there that trimming did not give back.
void HoldLessFreeMemory();

}  // namespace glyphwell
