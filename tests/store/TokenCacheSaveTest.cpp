/*
 * Checks the bytes SaveTokenCache writes and what it leaves on disk when it fails. A saved file is
 * an optional token line, holding the token in protected form, followed by a time line, both ended
 * by CR LF. The failure tests provoke system errors with folders, permissions and a file size
 * limit, then check the message and that the old entry survives. Several also list the folder to
 * catch leftover files.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <limits>
#include <regex>
#include <string>

#include "common/Errors.h"
#include "store/DataProtection.h"
#include "store/TokenCache.h"
#include "tests/store/StoreTestSupport.h"

namespace glyphwell {
namespace {

using testing_support::ReadBytes;
using testing_support::StoreTest;
using testing_support::WriteBytes;

class TokenCacheSave : public StoreTest {
protected:
    // Names in the folder beside the file: a save must leave no temporary file behind.
    std::vector<std::string> FolderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(temp_.Path())) {
            const std::string name = entry.path().filename().string();
            // These two names belong to StoreTest, which creates "home" and points the key
            // location into "data"; they are no leftovers of a save.
            if (name != "data" && name != "home") {
                names.push_back(name);
            }
        }
        // Directory iteration has no fixed order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }
    // The caller must first make the path impossible to write. The reason is the system's text for
    // the error expected.
    void ExpectSaveError(const std::filesystem::path& file, const std::string& reason) {
        try {
            SaveTokenCache(file, "new-token", 42);
            FAIL() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), "Cannot create file \"" + file.string() + "\". " + reason);
        }
    }

    std::filesystem::path file_ = temp_ / "set.dat";
};

struct TimeCase {
    std::int64_t expiry;
    const char* bytes;
};

class TokenCacheTimeLine : public TokenCacheSave, public ::testing::WithParamInterface<TimeCase> {};

// An empty token leaves out the token line altogether; it does not write an empty one.
TEST_P(TokenCacheTimeLine, WithoutTokenHoldsOnlyTheTimeLine) {
    SaveTokenCache(file_, "", GetParam().expiry);
    EXPECT_EQ(ReadBytes(file_), GetParam().bytes);
}

// The first case is noon of day 43770 plus 28 days: 3781728000 + 43200 + 2419200 = 3784190400. The
// others cover zero, a negative value and both ends of the 64-bit range.
INSTANTIATE_TEST_SUITE_P(Times, TokenCacheTimeLine,
                         ::testing::Values(TimeCase{43770LL * 86400 + 43200 + 2419200,
                                                    "time=3784190400\r\n"},
                                           TimeCase{0, "time=0\r\n"}, TimeCase{-1, "time=-1\r\n"},
                                           TimeCase{std::numeric_limits<std::int64_t>::min(),
                                                    "time=-9223372036854775808\r\n"},
                                           TimeCase{std::numeric_limits<std::int64_t>::max(),
                                                    "time=9223372036854775807\r\n"}));

TEST_F(TokenCacheSave, TokenLineHoldsTheProtectedToken) {
    SaveTokenCache(file_, "24.6d5a1b-token", -7);
    const std::string bytes = ReadBytes(file_);
    std::smatch match;
    // regex_match must cover the whole content, so extra lines fail too. The match points into
    // bytes, which must stay alive and unchanged until match[1] is used.
    ASSERT_TRUE(
        std::regex_match(bytes, match, std::regex("token=([A-Za-z0-9+/]+=*)\r\ntime=-7\r\n")))
        << bytes;
    EXPECT_EQ(bytes.find("6d5a1b"), std::string::npos) << "the token is not stored in the clear";
    EXPECT_EQ(UnprotectValue(match[1].str()), "24.6d5a1b-token");
    // The expiry is -7, so at -8 the token still has one second to go.
    EXPECT_EQ(ReadTokenCache(file_, -8), "24.6d5a1b-token");
}

TEST_F(TokenCacheSave, ReplacesTheWholeOldFileAndKeepsItsPermissions) {
    // Longer than the new content, so any part of the old file that was not replaced would show.
    WriteBytes(file_, "token=an-old-and-much-longer-value-than-the-new-one\r\ntime=1\r\nextra\r\n");
    ::chmod(file_.c_str(), 0640);
    SaveTokenCache(file_, "", 7);
    EXPECT_EQ(ReadBytes(file_), "time=7\r\n");
    // The mask leaves only the nine read, write and execute bits; 0640 must come through the save.
    EXPECT_EQ(std::filesystem::status(file_).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"set.dat"}));
}

TEST_F(TokenCacheSave, ParentThatIsAFileGivesTheCreationError) {
    WriteBytes(temp_ / "plain", "x");
    ExpectSaveError(temp_ / "plain" / "set.dat", "Not a directory");
}

TEST_F(TokenCacheSave, FolderInTheFilesPlaceGivesTheCreationError) {
    std::filesystem::create_directory(file_);
    ExpectSaveError(file_, "Is a directory");
    // The failed save must not have removed the folder or put a file in its place.
    EXPECT_TRUE(std::filesystem::is_directory(file_));
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"set.dat"}));
}

TEST_F(TokenCacheSave, ReadOnlyFolderKeepsTheOldFile) {
    if (testing_support::PermissionsAreIgnored()) {
        GTEST_SKIP() << "folder permissions stop neither root nor anyone on Windows";
    }
    // A subfolder is locked here, so temp_ itself stays writable.
    const auto folder = temp_ / "app";
    std::filesystem::create_directory(folder);
    const auto file = folder / "set.dat";
    WriteBytes(file, "time=1\r\n");
    ::chmod(folder.c_str(), 0500);
    ExpectSaveError(file, "Permission denied");
    ::chmod(folder.c_str(), 0700);
    EXPECT_EQ(ReadBytes(file), "time=1\r\n");
}

// A write that fails halfway (here: the file size limit, which binds root too) leaves the
// old file as it was and no partial file behind.
TEST_F(TokenCacheSave, WriteFailingHalfwayKeepsTheOldFile) {
    const std::string old = "token=old\r\ntime=1\r\n";
    WriteBytes(file_, old);
    // Four times the 1024-byte limit set below.
    const std::string longToken(4096, 'x');

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // By default this signal ends the process. Ignored, it lets the write fail with an error that
    // the save can report.
    const auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered: a process without privileges can raise it again up to the
    // unchanged hard limit.
    small.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // Kept for later, so that the limit and the signal handler are restored before anything is
    // asserted. It stays empty if the save succeeds.
    std::string message;
    try {
        SaveTokenCache(file_, longToken, 42);
    } catch (const Error& error) {
        message = error.what();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(message, "Cannot create file \"" + file_.string() + "\". File too large");
    EXPECT_EQ(ReadBytes(file_), old);
    EXPECT_EQ(FolderNames(), (std::vector<std::string>{"set.dat"}));
}

}  // namespace
}  // namespace glyphwell
