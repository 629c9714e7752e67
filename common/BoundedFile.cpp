/*
 * Reads a whole file into memory in steps of at most 1 MiB while holding it to a byte limit.
 * ReadBoundedFile opens the file and passes it to ReadWithin, which checks type and size before
 * reading until a read returns no bytes. Both turn a failure into an Error worded by the caller's
 * function.
 */
#include "common/BoundedFile.h"

#include <algorithm>

#include "common/Errors.h"
#include "common/ReadOnlyFile.h"

namespace glyphwell {
namespace {

constexpr std::size_t ChunkBytes = std::size_t{1} << 20;

std::vector<std::uint8_t> ReadWithin(ReadOnlyFile& opened, std::uintmax_t maxBytes,
                                     const std::filesystem::path& file, FileReadWording word) {
    FileReadFailure failure;
    failure.maxBytes = maxBytes;
    if (!opened.IsRegularFile()) {
        failure.cause = FileReadFailure::Cause::NotARegularFile;
        throw Error(word(file, failure));
    }
    if (opened.Size() > maxBytes) {
        failure.cause = FileReadFailure::Cause::LargerThanBound;
        failure.size = opened.Size();
        throw Error(word(file, failure));
    }

    // Room for the file's size and the byte that shows its end, so that the bytes are
    // read in place and never moved unless the file grew.
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(opened.Size()) + 1);
    for (;;) {
        const std::size_t filled = bytes.size();
        // A 10-byte file gets room for at least 11: one read can take the 10 bytes, and the next
        // finds the end without reallocating. Once the capacity is used up, a full chunk is
        // requested and resize has to grow the vector.
        const std::size_t room = bytes.capacity() > filled
                                     ? std::min(ChunkBytes, bytes.capacity() - filled)
                                     : ChunkBytes;
        bytes.resize(filled + room);
        const std::size_t count = opened.ReadSome(bytes.data() + filled, room);
        bytes.resize(filled + count);
        if (count == 0) {
            return bytes;
        }
        // Tested after each read, so a growing file can overshoot the limit by one chunk at most
        // before it is refused.
        if (bytes.size() > maxBytes) {
            failure.cause = FileReadFailure::Cause::GrewPastBound;
            throw Error(word(file, failure));
        }
    }
}

}  // namespace

std::vector<std::uint8_t> ReadBoundedFile(const std::filesystem::path& file,
                                          std::uintmax_t maxBytes, FileSharing sharing,
                                          FileReadWording word) {
    try {
        ReadOnlyFile opened(file, sharing);
        return ReadWithin(opened, maxBytes, file, word);
    } catch (const SystemCallFailed& failed) {
        // The cause keeps its default, SystemCall. Errors already worded in ReadWithin pass this
        // handler by.
        FileReadFailure failure;
        failure.system = failed.Failure();
        failure.maxBytes = maxBytes;
        throw Error(word(file, failure));
    }
}

}  // namespace glyphwell
