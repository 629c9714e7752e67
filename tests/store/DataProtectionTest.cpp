/*
 * Exercises the protection of stored values together with the per-user key file it depends on.
 * ProtectValue creates the key with the first non-empty value and turns text into base64;
 * UnprotectValue reverses that, or hands its input back unchanged when it cannot. XDG_DATA_HOME
 * decides which key is in use, so the tests switch it to play another account. Since that variable
 * and the umask belong to the whole process, they steer the calls that follow, and the order of
 * steps within a test matters.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "store/DataProtection.h"
#include "store/UserKey.h"
#include "tests/store/StoreTestSupport.h"

namespace glyphwell {
namespace {

using testing_support::StoreTest;

class DataProtection : public StoreTest {
protected:
    // Does not follow links, so a symbolic link would show its own mode. The mask 07777 drops the
    // file type but keeps the set-id and sticky bits, so a comparison with 0700 rules those out
    // too. If lstat fails, the zeroed struct gives 0.
    mode_t Mode(const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
};

// The fixture already derives from the gtest base class, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class ProtectedRoundTrip : public DataProtection,
                           public ::testing::WithParamInterface<std::string> {};

TEST_P(ProtectedRoundTrip, GivesBackTheClearText) {
    const std::string stored = ProtectValue(GetParam());
    // The match must cover the whole string, so padding can stand only at the end and an empty
    // result fails.
    EXPECT_TRUE(std::regex_match(stored, std::regex("[A-Za-z0-9+/]+={0,2}"))) << stored;
    EXPECT_EQ(stored.size() % 4, 0u);
    EXPECT_EQ(UnprotectValue(stored), GetParam());
}

// The length 8 carries the NUL into the string: four letters, the NUL, three letters. Without it
// the constructor would stop after "with".
INSTANTIATE_TEST_SUITE_P(Values, ProtectedRoundTrip,
                         ::testing::Values(std::string("a"),
                                           std::string("0123456789abcdefghijABCDEFGHIJkl"),
                                           std::string("参数 and spaces "),
                                           std::string("with\0nul", 8), std::string(5000, 'z')));

TEST_F(DataProtection, SameTextIsProtectedDifferentlyEachTime) {
    const std::string first = ProtectValue("secret");
    const std::string second = ProtectValue("secret");
    EXPECT_NE(first, second);
    EXPECT_EQ(first.find("secret"), std::string::npos);
}

TEST_F(DataProtection, EmptyTextIsNotProtected) {
    EXPECT_EQ(ProtectValue(""), "");
    EXPECT_EQ(UnprotectValue(""), "");
    EXPECT_FALSE(std::filesystem::exists(KeyFolder()));
}

class ClearValue : public DataProtection, public ::testing::WithParamInterface<std::string> {};

// Values written by hand (the 32-character secret is valid base64, too) are read as they stand.
TEST_P(ClearValue, IsReadAsItStands) {
    // Without a key a protected value comes back unchanged as well, so a key must exist for this
    // test to show that the value's own form decides.
    ProtectValue("make a key first");
    EXPECT_EQ(UnprotectValue(GetParam()), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Values, ClearValue,
                         ::testing::Values(std::string("0123456789abcdefghijABCDEFGHIJkl"),
                                           std::string("24.6d5a1b.2592000.1572580800.282335"),
                                           std::string("QUJD"), std::string("R1dQAQ=="),
                                           std::string("not base64 at all!"),
                                           std::string("R1dQAQ=")));

TEST_F(DataProtection, ChangedValueIsReadAsItStands) {
    const std::string stored = ProtectValue("the secret key");
    // Base64 ends in at most two '=', so size() - 3 always falls on a character before the
    // padding.
    for (const std::size_t at :
         {std::size_t{0}, std::size_t{10}, stored.size() / 2, stored.size() - 3}) {
        std::string changed = stored;
        // The switch to 'B' where an 'A' already stands makes sure that each round really alters
        // the text.
        changed[at] = changed[at] == 'A' ? 'B' : 'A';
        EXPECT_EQ(UnprotectValue(changed), changed) << "changed at " << at;
    }
    EXPECT_EQ(UnprotectValue(stored), "the secret key");
}

TEST_F(DataProtection, AnotherAccountsKeyCannotUnprotect) {
    const std::string stored = ProtectValue("mine");
    ::setenv("XDG_DATA_HOME", (temp_ / "other").c_str(), 1);
    EXPECT_EQ(UnprotectValue(stored), stored) << "no key at all";
    EXPECT_FALSE(std::filesystem::exists(temp_ / "other")) << "reading creates no key";
    ProtectValue("theirs");
    // With a different key the value comes back in its protected form, not as wrong clear text.
    EXPECT_EQ(UnprotectValue(stored), stored) << "a key of its own";
    ::setenv("XDG_DATA_HOME", (temp_ / "data").c_str(), 1);
    // Back under the first folder the old key still works, so creating the second one did not
    // touch it.
    EXPECT_EQ(UnprotectValue(stored), "mine");
}

TEST_F(DataProtection, KeyIsPrivateWhateverTheUmask) {
    // A umask of 0 takes no permission bits away, so the modes below come from the code that
    // creates the key. The old mask returns before the first assertion.
    const mode_t previous = ::umask(0);
    ProtectValue("x");
    ::umask(previous);
    EXPECT_EQ(UserKeyFolder(), KeyFolder());
    EXPECT_EQ(Mode(KeyFolder()), 0700u);
    EXPECT_EQ(Mode(UserKeyFile()), 0600u);
    EXPECT_EQ(std::filesystem::file_size(UserKeyFile()), UserKey::Size);
    // Only the key: the temporary file it was written to is gone.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(KeyFolder()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(DataProtection, WidenedKeyPermissionsAreNarrowed) {
    const std::string stored = ProtectValue("x");
    ::chmod(UserKeyFile().c_str(), 0644);
    // Reading is enough to narrow the mode from 0644 to 0600; no new value has to be protected.
    EXPECT_EQ(UnprotectValue(stored), "x");
    EXPECT_EQ(Mode(UserKeyFile()), 0600u);
}

TEST_F(DataProtection, RelativeDataHomeIsIgnored) {
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    // A relative path counts as if the variable were unset: both lead to .local/share in the home
    // folder.
    EXPECT_EQ(UserKeyFile(), temp_ / "home" / ".local" / "share" / "Glyphwell" / "user.key");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UserKeyFolder(), temp_ / "home" / ".local" / "share" / "Glyphwell");
}

// Reading does not throw over a damaged key file; protecting does, and leaves the five bytes as
// they were.
TEST_F(DataProtection, DamagedKeyFileIsNeitherUsedNorReplaced) {
    std::filesystem::create_directories(KeyFolder());
    testing_support::WriteBytes(UserKeyFile(), "short");
    EXPECT_EQ(UnprotectValue("R1dQAQ=="), "R1dQAQ==");
    try {
        ProtectValue("x");
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_EQ(error.what(),
                  "Cannot open file \"" + UserKeyFile().string() + "\". Not a valid key file");
    }
    EXPECT_EQ(testing_support::ReadBytes(UserKeyFile()), "short");
}

TEST_F(DataProtection, KeyFolderThatCannotBeMadeGivesTheCreationError) {
    // With a plain file as data home, the key folder below it cannot be made. The error still
    // names the key file, not the folder.
    testing_support::WriteBytes(temp_ / "plain", "x");
    ::setenv("XDG_DATA_HOME", (temp_ / "plain").c_str(), 1);
    try {
        ProtectValue("x");
        FAIL() << "no error";
    } catch (const std::exception& error) {
        EXPECT_EQ(error.what(),
                  "Cannot create file \"" + UserKeyFile().string() + "\". Not a directory");
    }
}

// Programs creating the key at the same moment all end up using one key.
TEST_F(DataProtection, ConcurrentFirstUsesShareOneKey) {
    constexpr int count = 8;
    std::vector<std::string> stored(count);
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) {
        // Each thread writes only its own element of a vector sized beforehand, so the results
        // need no lock.
        threads.emplace_back(
            [&stored, i] { stored[i] = ProtectValue("value " + std::to_string(i)); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // A value protected under a key that did not end up in the file would come back unchanged here
    // and fail.
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(UnprotectValue(stored[i]), "value " + std::to_string(i));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(KeyFolder()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
}  // namespace glyphwell
