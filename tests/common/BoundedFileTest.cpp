// The size-bounded file reader: the bound holds to the byte, a file of several read chunks
// comes back whole and in order, and a refusal reaches the caller's wording.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "common/BoundedFile.h"
#include "common/Errors.h"
#include "tests/support/TemporaryFolder.h"

namespace glyphwell {
namespace {

// Shared with Recorded, which stores here what the reader hands it. Refusal clears lastFailure
// before each read, so an earlier refusal cannot pass for the current one.
FileReadFailure lastFailure;
std::filesystem::path lastFile;

// The returned text becomes the message of the Error thrown, which Refusal checks.
std::string Recorded(const std::filesystem::path& file, const FileReadFailure& failure) {
    lastFile = file;
    lastFailure = failure;
    return "refused";
}

// Bytes that show a chunk out of place or read twice.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        // The values repeat every 251 bytes, a length that does not divide a power of two, so
        // chunks of such a size begin differently: byte 0 is 0, while byte 1048576 is 149 * 7 %
        // 251 = 39.
        bytes[i] = static_cast<std::uint8_t>(i * 7 % 251);
    }
    return bytes;
}

class BoundedFile : public ::testing::Test {
protected:
    // Each call overwrites the same file, so a path returned earlier then names the new contents.
    std::filesystem::path Written(std::size_t size) {
        const std::filesystem::path file = temp_ / "bytes.bin";
        const std::vector<std::uint8_t> bytes = Pattern(size);
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before anyone reads it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return file;
    }

    // Returns the failure recorded for a read that must be refused. A read that succeeds fails the
    // test through ADD_FAILURE, which, unlike FAIL, may be used in a function that returns a
    // value.
    FileReadFailure Refusal(const std::filesystem::path& file, std::uintmax_t maxBytes) {
        lastFailure = {};
        try {
            ReadBoundedFile(file, maxBytes, FileSharing::OthersMayRead, Recorded);
            ADD_FAILURE() << "read " << file;
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), "refused");
            EXPECT_EQ(lastFile, file);
        }
        return lastFailure;
    }

    testing::TemporaryFolder temp_;
};

struct WholeCase {
    const char* what;
    std::size_t size;
    std::uintmax_t maxBytes;
};

TEST_F(BoundedFile, ReadsAFileWithinTheBoundWhole) {
    // The bound is inclusive: 100 bytes pass a bound of 100, and 2 MiB pass a bound of 2 MiB. An
    // empty file gives an empty vector, not an error.
    const WholeCase cases[] = {
        {"empty", 0, 100},
        {"exactly the bound", 100, 100},
        {"three chunks and a few bytes", (std::size_t{3} << 20) + 5, std::uintmax_t{1} << 30},
        {"several chunks, exactly the bound", std::size_t{2} << 20, std::uintmax_t{2} << 20},
    };
    for (const WholeCase& c : cases) {
        const std::filesystem::path file = Written(c.size);
        for (const FileSharing sharing :
             {FileSharing::OthersMayRead, FileSharing::OthersMayReadAndWrite}) {
            EXPECT_EQ(ReadBoundedFile(file, c.maxBytes, sharing, Recorded), Pattern(c.size))
                << c.what;
        }
    }
}

// The refusal carries both numbers, 101 and 100, so the caller's wording can name them.
TEST_F(BoundedFile, RefusesOneByteOverTheBoundBeforeReading) {
    const FileReadFailure failure = Refusal(Written(101), 100);
    EXPECT_EQ(failure.cause, FileReadFailure::Cause::LargerThanBound);
    EXPECT_EQ(failure.size, 101u);
    EXPECT_EQ(failure.maxBytes, 100u);
}

// With no file to open there is no size to compare, so the cause is SystemCall and runtimeCode
// holds the errno value.
TEST_F(BoundedFile, MissingFileGivesTheSystemsCode) {
    const FileReadFailure failure = Refusal(temp_ / "missing.bin", 100);
    EXPECT_EQ(failure.cause, FileReadFailure::Cause::SystemCall);
    EXPECT_EQ(failure.system.runtimeCode, ENOENT);
    EXPECT_NE(failure.system.systemCode, 0);
}

}  // namespace
}  // namespace glyphwell
