#pragma once

namespace glyphwell {

// How many threads the engine uses, chosen from the cores it may run on.
// - Detection: one pass of one net over the whole picture, so OpenCV spreads each layer
//   over every core (cv::setNumThreads(cores)).
// - Recognition: whole lines at once, one net a thread, each line on one OpenCV thread
//   (cv::setNumThreads(1) meanwhile): a line's layers are too small to split well, and
//   OpenCV parallelises only one caller at a time. One line thread a core.
// - Nets kept between presses: up to four (about 25 MB each); the line threads beyond them
//   read their net at the start of a press and drop it at its end, so a large page gets
//   every core and the resident memory stays small.
struct EngineThreads {
    unsigned detection = 1;
    unsigned lines = 1;
    unsigned keptRecognisers = 1;
};

inline constexpr unsigned MaximumKeptRecognisers = 4;

// The rule above for `cores` usable cores (at least one).
EngineThreads EngineThreadsFor(unsigned cores);

// The cores this process may run on: its affinity mask (taskset, a container's limit),
// not the machine's count.
unsigned UsableCores();

}  // namespace glyphwell
