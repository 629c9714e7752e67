// POSIX files that are not what they seem: what is not a regular file is opened without
// waiting and refused before reading; a file that holds more than its size is still bounded.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/BoundedFile.h"
#include "common/Errors.h"
#include "tests/support/TemporaryFolder.h"

namespace glyphwell {
namespace {

FileReadFailure::Cause lastCause = FileReadFailure::Cause::SystemCall;

std::string Recorded(const std::filesystem::path&, const FileReadFailure& failure) {
    lastCause = failure.cause;
    return "refused";
}

TEST(BoundedFilePosix, RefusesWhatIsNotARegularFileWithoutWaiting) {
    testing::TemporaryFolder temp;
    const std::filesystem::path fifo = temp / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A FIFO with no writer would block an ordinary open; /dev/zero would never end.
    for (const std::filesystem::path& file :
         {fifo, temp.Path(), std::filesystem::path("/dev/zero")}) {
        lastCause = FileReadFailure::Cause::SystemCall;
        EXPECT_THROW(ReadBoundedFile(file, 100, FileSharing::OthersMayRead, Recorded), Error)
            << file;
        EXPECT_EQ(lastCause, FileReadFailure::Cause::NotARegularFile) << file;
    }
}

// /proc's files say they are empty and hold more: the bound is kept while reading, not only
// against the size the file gave when it was opened.
TEST(BoundedFilePosix, FileHoldingMoreThanItsSizeIsStillHeldToTheBound) {
    const std::filesystem::path status = "/proc/self/status";
    ASSERT_EQ(std::filesystem::file_size(status), 0u);
    EXPECT_GT(ReadBoundedFile(status, 1 << 20, FileSharing::OthersMayRead, Recorded).size(), 100u);
    lastCause = FileReadFailure::Cause::SystemCall;
    EXPECT_THROW(ReadBoundedFile(status, 100, FileSharing::OthersMayRead, Recorded), Error);
    EXPECT_EQ(lastCause, FileReadFailure::Cause::GrewPastBound);
}

}  // namespace
}  // namespace glyphwell
