// Settings files that are not what they should be: too large, not regular files, or
// leftovers of a save that never ended. None is read whole, none hangs the start.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "common/Errors.h"
#include "store/ProfileStrings.h"
#include "store/TokenCache.h"
#include "tests/store/StoreTestSupport.h"

namespace glyphwell {
namespace {

using testing_support::ReadBytes;
using testing_support::StoreTest;
using testing_support::WriteBytes;

// The token files below carry time=2000, so their token has not expired at this moment.
constexpr std::int64_t Now = 1000;

// A file of this size whose first line is `first`, padded with a comment line.
std::string PaddedTo(std::size_t size, const std::string& first) {
    // The ';' opens a comment line that takes up the padding, and two bytes are held back for the
    // final CRLF. With size 100 and a first part of 22 bytes that makes 22 + 1 + 75 + 2. The size
    // must be at least first.size() + 3, or the resize would cut into the text.
    std::string bytes = first + ";";
    bytes.resize(size - 2, 'p');
    return bytes + "\r\n";
}

// Truncating to a larger size extends the file with zeros that need no disk blocks on a file
// system with sparse files, so a gigabyte costs next to nothing.
void MakeSparse(const std::filesystem::path& file, off_t size) {
    WriteBytes(file, "time=2000\r\n");
    ASSERT_EQ(::truncate(file.c_str(), size), 0);
}

// A FIFO blocks a reader until a writer comes, /dev/zero never ends, and the sparse file is
// regular but far above the size limit.
enum class Odd { Fifo, DevZeroLink, SparseGigabyte };

// A failed ASSERT returns from this helper only; the calling test goes on.
void MakeOdd(const std::filesystem::path& file, Odd kind) {
    switch (kind) {
        case Odd::Fifo:
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
            break;
        case Odd::DevZeroLink:
            std::filesystem::create_symlink("/dev/zero", file);
            break;
        case Odd::SparseGigabyte:
            MakeSparse(file, off_t{1} << 30);
            break;
    }
}

class TokenCacheBound : public StoreTest {
protected:
    // Gives the outcome as text, so a read that does not throw shows up as "(no error)" in the
    // comparison. An exception of a type other than Error is not caught and fails the test.
    std::string ReadError() {
        try {
            ReadTokenCache(file_, Now);
        } catch (const Error& error) {
            return error.what();
        }
        return "(no error)";
    }
    std::string OpenError(const std::string& reason) {
        return "Cannot open file \"" + file_.string() + "\". " + reason;
    }

    std::filesystem::path file_ = temp_ / "set.dat";
};

// The bound is inclusive: this size is read, and the next test shows that a single byte more gives
// an error.
TEST_F(TokenCacheBound, FileOfExactlyTheBoundIsRead) {
    WriteBytes(file_, PaddedTo(MaxTokenCacheBytes, "token=abc\r\ntime=2000\r\n"));
    EXPECT_EQ(ReadTokenCache(file_, Now), "abc");
}

TEST_F(TokenCacheBound, OneByteMoreIsNotRead) {
    WriteBytes(file_, PaddedTo(MaxTokenCacheBytes + 1, "token=abc\r\ntime=2000\r\n"));
    EXPECT_EQ(ReadError(), OpenError("The file is larger than 64 KiB"));
}

struct OddCase {
    const char* name;
    Odd kind;
    const char* reason;
};

// gtest finds this function through the parameter's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const OddCase& c, std::ostream* os) {
    *os << c.name;
}

class OddTokenCache : public TokenCacheBound, public ::testing::WithParamInterface<OddCase> {};

TEST_P(OddTokenCache, IsReportedAtOnceAndNotRead) {
    MakeOdd(file_, GetParam().kind);
    // The clock is looked at only after the read returns, so this catches a slow read; one that
    // blocks for good would keep the test from ending.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadError(), OpenError(GetParam().reason));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

// Both suites below share these cases. The reason is the token cache's message and plays no part
// for settings files, where the three kinds end alike.
const OddCase OddCases[] = {
    {"Fifo", Odd::Fifo, "Not a regular file"},
    {"LinkToDevZero", Odd::DevZeroLink, "Not a regular file"},
    {"SparseGigabyte", Odd::SparseGigabyte, "The file is larger than 64 KiB"},
};

INSTANTIATE_TEST_SUITE_P(Files, OddTokenCache, ::testing::ValuesIn(OddCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(TokenCacheBound, NulInTheTimeValueIsShownAndTheMessageGoesOn) {
    // The length 13 keeps the NUL: seven bytes of time=12, the NUL, a space, 34 and CRLF. Without
    // it the text would stop at time=12, which is a valid integer.
    WriteBytes(file_, std::string("time=12\0 34\r\n", 13));
    EXPECT_EQ(ReadError(), "'12\\0 34' is not a valid integer value");
}

class OddProfileFile : public StoreTest, public ::testing::WithParamInterface<OddCase> {
protected:
    std::filesystem::path file_ = temp_ / "Config.ini";
};

// Unlike the token cache, a settings file that cannot be used reads as empty without an error;
// only the write throws.
TEST_P(OddProfileFile, HoldsNoSettingsAndCannotBeEdited) {
    MakeOdd(file_, GetParam().kind);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ReadProfileString(file_, "参数", "AppID"), "");
    try {
        WriteProfileString(file_, "参数", "AppID", "new");
        // This failure is not fatal, unlike FAIL(), so the checks after the catch still run.
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), "Unable to write to " + file_.string());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // A save that renamed a new file over the FIFO or the link would leave a regular file here.
    // The sparse file is regular from the start and is therefore exempt. The link itself is
    // examined, not its target.
    EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(file_)) &&
                 GetParam().kind != Odd::SparseGigabyte)
        << "the odd file stays in place";
}

INSTANTIATE_TEST_SUITE_P(Files, OddProfileFile, ::testing::ValuesIn(OddCases),
                         [](const auto& test) { return std::string(test.param.name); });

class ProfileBound : public StoreTest {
protected:
    std::filesystem::path file_ = temp_ / "Config.ini";
};

TEST_F(ProfileBound, FileOfExactlyTheBoundIsRead) {
    WriteBytes(file_, PaddedTo(MaxProfileFileBytes, "[参数]\r\nAppID=abc\r\n"));
    EXPECT_EQ(ReadProfileString(file_, "参数", "AppID"), "abc");
}

// An oversized file reads as empty, so an edit based on that reading would lose its contents. The
// write has to throw and leave the bytes as they were.
TEST_F(ProfileBound, OneByteMoreHoldsNoSettings) {
    const std::string bytes = PaddedTo(MaxProfileFileBytes + 1, "[参数]\r\nAppID=abc\r\n");
    WriteBytes(file_, bytes);
    EXPECT_EQ(ReadProfileString(file_, "参数", "AppID"), "");
    EXPECT_THROW(WriteProfileString(file_, "参数", "AppID", "x"), Error);
    EXPECT_EQ(ReadBytes(file_), bytes);
}

// A save killed between writing its temporary file and renaming it leaves the file; the
// next save removes such files, and only those of the program's own naming.
class StrayFiles : public StoreTest {
protected:
    void Plant(const std::string& name) { WriteBytes(temp_ / name, "left over"); }
    bool Present(const std::string& name) { return std::filesystem::exists(temp_ / name); }
};

// A leftover is a dot, the name of the saved file, another dot, eight lower-case hex digits and
// .tmp. The planted 0a1b2c3 has only seven digits, and notes.tmp lacks the pattern altogether.
TEST_F(StrayFiles, TokenCacheSaveRemovesItsOwnLeftovers) {
    Plant(".set.dat.0a1b2c3d.tmp");
    Plant(".set.dat.ffffffff.tmp");
    Plant(".set.dat.0A1B2C3D.tmp");  // not of our making: upper-case digits
    Plant(".set.dat.0a1b2c3.tmp");
    Plant(".Config.ini.0a1b2c3d.tmp");  // another file's: left for its own save
    Plant("notes.tmp");
    SaveTokenCache(temp_ / "set.dat", "", 7);
    EXPECT_FALSE(Present(".set.dat.0a1b2c3d.tmp"));
    EXPECT_FALSE(Present(".set.dat.ffffffff.tmp"));
    EXPECT_TRUE(Present(".set.dat.0A1B2C3D.tmp"));
    EXPECT_TRUE(Present(".set.dat.0a1b2c3.tmp"));
    EXPECT_TRUE(Present(".Config.ini.0a1b2c3d.tmp"));
    EXPECT_TRUE(Present("notes.tmp"));
    // With an empty token only the time line is written.
    EXPECT_EQ(ReadBytes(temp_ / "set.dat"), "time=7\r\n");
}

TEST_F(StrayFiles, SettingsSaveRemovesItsOwnLeftovers) {
    Plant(".Config.ini.12345678.tmp");
    Plant(".set.dat.12345678.tmp");
    // The name fits the pattern for Config.ini, so only its being a folder keeps it from removal.
    // The save must also succeed in spite of it.
    std::filesystem::create_directory(temp_ / ".Config.ini.87654321.tmp");
    WriteProfileString(temp_ / "Config.ini", "参数", "AppID", "abc");
    EXPECT_FALSE(Present(".Config.ini.12345678.tmp"));
    EXPECT_TRUE(Present(".set.dat.12345678.tmp"));
    EXPECT_TRUE(Present(".Config.ini.87654321.tmp")) << "a folder is never removed";
}

}  // namespace
}  // namespace glyphwell
