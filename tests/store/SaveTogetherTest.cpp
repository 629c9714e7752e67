// Saves that meet: a save still writing keeps its temporary file, a read-only Config.ini
// stays as it is, both keys are written together or neither, and runs take turns under the
// settings lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "common/Errors.h"
#include "common/UniqueFd.h"
#include "store/Credentials.h"
#include "store/ProfileStrings.h"
#include "store/SettingsLock.h"
#include "store/TokenCache.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/FailureOf.h"

namespace glyphwell {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;
using testing::FailureOf;

class SaveTogether : public StoreTest {
protected:
    std::filesystem::path file_ = temp_ / "Config.ini";
};

TEST_F(SaveTogether, AnotherSavesTemporaryFileIsLeftAloneWhileItIsWriting) {
    const std::filesystem::path writing = temp_ / ".set.dat.0a1b2c3d.tmp";
    WriteBytes(writing, "half written");
    {
        const UniqueFd inUse(::open(writing.c_str(), O_RDONLY | O_CLOEXEC));
        ASSERT_EQ(::flock(inUse.Get(), LOCK_EX | LOCK_NB), 0);
        SaveTokenCache(temp_ / "set.dat", "", 7);
        EXPECT_TRUE(std::filesystem::exists(writing)) << "its save is still running";
    }
    SaveTokenCache(temp_ / "set.dat", "", 8);
    EXPECT_FALSE(std::filesystem::exists(writing)) << "its save ended without renaming it";
    EXPECT_EQ(ReadBytes(temp_ / "set.dat"), "time=8\r\n");
}

TEST_F(SaveTogether, AReadOnlySettingsFileIsNotReplaced) {
    const std::string kept = "[参数]\r\nAppID=kept\r\n";
    WriteBytes(file_, kept);
    std::filesystem::permissions(file_, std::filesystem::perms::owner_read |
                                            std::filesystem::perms::group_read |
                                            std::filesystem::perms::others_read);
    EXPECT_EQ(FailureOf([&] {
                  SaveCredentials(file_, {"new", "secret"});
              }),
              "Unable to write to " + file_.string());
    EXPECT_EQ(FailureOf([&] { WriteProfileString(file_, "参数", "AppID", "new"); }),
              "Unable to write to " + file_.string());
    EXPECT_EQ(ReadBytes(file_), kept);
    EXPECT_EQ(std::filesystem::status(file_).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                  std::filesystem::perms::others_read);
    EXPECT_FALSE(std::filesystem::exists(KeyFolder())) << "no key made for nothing";
}

TEST_F(SaveTogether, BothKeysAreWrittenTogetherOrNeither) {
    const std::string before = "[参数]\r\nAppID=old\r\nSecretKey=old-secret\r\n";
    WriteBytes(file_, before);
    // No per-user key can be made: a file where its folder's parent should be.
    WriteBytes(temp_ / "plain", "x");
    testing::SetVariable("XDG_DATA_HOME", (temp_ / "plain" / "data").string());
    EXPECT_EQ(FailureOf([&] {
                  SaveCredentials(file_, {"new", "new-secret"});
              }),
              "Unable to write to " + file_.string());
    EXPECT_EQ(ReadBytes(file_), before) << "not the new AppID with the old SecretKey";

    testing::SetVariable("XDG_DATA_HOME", (temp_ / "data").string());
    SaveCredentials(file_, {"new", "new-secret"});
    const Credentials saved = LoadCredentials(file_);
    EXPECT_EQ(saved.appId, "new");
    EXPECT_EQ(saved.secretKey, "new-secret");
}

TEST_F(SaveTogether, RunsTakeTurnsUnderTheSettingsLockAndAStuckOneIsNamed) {
    WriteBytes(file_, "");
    {
        const SettingsLock held(file_);
        // Each lock is its own, even within one process, as another run's is.
        EXPECT_EQ(FailureOf([&] { const SettingsLock waiting(file_, 50ms); }),
                  "另一个 Glyphwell 正在使用“" + file_.string() + "”，请等它结束后再试");
    }
    EXPECT_EQ(FailureOf([&] { const SettingsLock next(file_, 50ms); }), "(no failure)");
    // A folder that is not there yet has nothing to take turns over.
    EXPECT_EQ(FailureOf([&] { const SettingsLock none(temp_ / "missing" / "Config.ini"); }),
              "(no failure)");
}

}  // namespace
}  // namespace glyphwell
