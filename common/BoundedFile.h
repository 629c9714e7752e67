#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace glyphwell {

// Whether others may write a file while it is read. Only Windows keeps writers out; on
// POSIX the bound still holds when a file grows meanwhile.
enum class FileSharing { OthersMayRead, OthersMayReadAndWrite };

// What the system said about a call that failed. On POSIX both codes are errno; on Windows
// the C runtime's errno and the system's own code (GetLastError) it was mapped from, which
// the two word differently ("No such file or directory", "The system cannot find the file
// specified.").
struct SystemFailure {
    int runtimeCode = 0;
    int systemCode = 0;
};

// Why a bounded read gave up, for the caller to word.
struct FileReadFailure {
    enum class Cause {
        SystemCall,       // opening, looking at or reading the file failed: `system`
        NotARegularFile,  // a folder, FIFO, device or socket in the file's place
        LargerThanBound,  // `size` is over `maxBytes` before anything is read
        GrewPastBound,    // it grew past `maxBytes` while it was read
    };
    Cause cause = Cause::SystemCall;
    SystemFailure system;
    std::uintmax_t size = 0;
    std::uintmax_t maxBytes = 0;
};

// Each kind of file words the failures in its own messages.
using FileReadWording = std::string (*)(const std::filesystem::path& file,
                                        const FileReadFailure& failure);

// The whole file, when it is a regular file of at most maxBytes: anything else is refused
// before any of it is read, and a file that grows past the bound while it is read is
// refused too. Opening never waits (a FIFO in the file's place cannot hang the caller).
// Throws Error(word(file, failure)); std::bad_alloc when the memory is not there.
std::vector<std::uint8_t> ReadBoundedFile(const std::filesystem::path& file,
                                          std::uintmax_t maxBytes, FileSharing sharing,
                                          FileReadWording word);

}  // namespace glyphwell
