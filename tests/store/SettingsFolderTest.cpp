/*
 * Checks what the first save creates on disk, what a failed save leaves behind, and how the
 * running executable decides where its files go. Credentials and token cache are saved to paths
 * whose folders may be missing, present or impossible to make, then judged by folder modes, by
 * reading back and by error text. KeyFolder() serves as a witness: it exists only once something
 * has been protected. The last tests compare executables by file identity and look up the places
 * of the test program itself.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "common/Errors.h"
#include "store/Credentials.h"
#include "store/SettingsPlace.h"
#include "store/TokenCache.h"
#include "tests/store/StoreTestSupport.h"

// The user's settings folders, made at the first write; and which executable counts as the
// installed one.
namespace glyphwell {
namespace {

using testing_support::ReadBytes;
using testing_support::StoreTest;
using testing_support::WriteBytes;

class SettingsFolder : public StoreTest {
protected:
    // Uses lstat, so a link standing in for a folder would not pass with its target's mode. 07777
    // keeps the set-id and sticky bits along with the permissions. If lstat fails, the zeroed
    // struct gives mode 0.
    static unsigned Mode(const std::filesystem::path& path) {
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
        return info.st_mode & 07777;
    }
};

TEST_F(SettingsFolder, FirstSaveMakesEveryMissingFolderPrivateWhateverTheUmask) {
    // The umask belongs to the whole process, so the old one is put back before any expectation is
    // checked.
    const mode_t old = ::umask(0);
    const auto configHome = temp_ / "home" / ".config";
    const auto cacheHome = temp_ / "home" / ".cache";
    // With umask 0 the requested mode is used unchanged: folders asked for with 0777 would end up
    // open to everyone.
    SaveCredentials(configHome / "Glyphwell" / "Config.ini", {"id", "secret"});
    ::umask(0277);  // would leave even the owner without write access
    // Under this umask a folder requested with 0700 comes out as 0700 & ~0277 = 0500, in which an
    // ordinary user could create neither the next folder nor the file.
    SaveTokenCache(cacheHome / "Glyphwell" / "set.dat", "token", 99);
    ::umask(old);
    for (const auto& folder :
         {configHome, configHome / "Glyphwell", cacheHome, cacheHome / "Glyphwell"}) {
        EXPECT_EQ(Mode(folder), 0700u) << folder;
    }
    EXPECT_EQ(LoadCredentials(configHome / "Glyphwell" / "Config.ini").secretKey, "secret");
    // 98 is before the saved 99, so the token is still valid.
    EXPECT_EQ(ReadTokenCache(cacheHome / "Glyphwell" / "set.dat", 98), "token");
}

TEST_F(SettingsFolder, FolderThatIsThereKeepsItsPermissions) {
    const auto folder = temp_ / "shared";
    std::filesystem::create_directory(folder);
    ::chmod(folder.c_str(), 0755);
    // Only missing folders are made private; one the user has already opened to others is not
    // tightened.
    SaveCredentials(folder / "Config.ini", {"id", ""});
    EXPECT_EQ(Mode(folder), 0755u);
}

TEST_F(SettingsFolder, FolderThatCannotBeMadeGivesEachFilesOwnError) {
    WriteBytes(temp_ / "plain", "x");  // a file where a folder above would have to be
    const auto settings = temp_ / "plain" / "config" / "Config.ini";
    try {
        SaveCredentials(settings, {"id", "secret"});
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), "Unable to write to " + settings.string());
    }
    // Fixes the order inside the save: the settings folder is tried before the secret is
    // protected, so a failure leaves no key behind.
    EXPECT_FALSE(std::filesystem::exists(KeyFolder())) << "the secret was never protected";
    const auto cache = temp_ / "plain" / "cache" / "set.dat";
    try {
        SaveTokenCache(cache, "token", 1);
        FAIL() << "no error";
    } catch (const Error& error) {
        // The cache reports in its own wording, with the quoted path and the system's reason,
        // unlike the settings file above.
        EXPECT_EQ(error.what(), "Cannot create file \"" + cache.string() + "\". Not a directory");
    }
}

TEST_F(SettingsFolder, ForgettingTheTokenRewritesOnlyACacheThatIsThere) {
    const auto cache = temp_ / "cache" / "set.dat";
    ForgetCachedToken(cache, 50);
    EXPECT_FALSE(std::filesystem::exists(cache.parent_path())) << "nothing made for nothing";

    SaveTokenCache(cache, "token", 100);
    ForgetCachedToken(cache, 50);
    // The token's line is gone and only the new time remains.
    EXPECT_EQ(ReadBytes(cache), "time=50\r\n");
    // The cache counts strictly before its time: at 49 it is present with an empty token, at 50 it
    // has expired and gives nullopt.
    EXPECT_EQ(ReadTokenCache(cache, 49), "") << "no token, even before that time";
    EXPECT_EQ(ReadTokenCache(cache, 50), std::nullopt);

    std::filesystem::remove(cache);
    // With a folder in the cache's place the call must neither throw nor replace it.
    std::filesystem::create_directory(cache);
    ForgetCachedToken(cache, 50);
    EXPECT_TRUE(std::filesystem::is_directory(cache)) << "a folder holds no token to forget";
}

TEST_F(SettingsFolder, InstalledExecutableIsThatFileThroughAnyLink) {
    const auto bin = temp_ / "usr" / "bin";
    std::filesystem::create_directories(bin);
    WriteBytes(bin / "glyphwell", "program");
    // Same file name in another folder, to show that the name alone does not count.
    WriteBytes(temp_ / "glyphwell", "a copy elsewhere");
    std::filesystem::create_directory_symlink(temp_ / "usr" / "bin", temp_ / "bin");
    std::filesystem::create_symlink(bin / "glyphwell", temp_ / "link-to-program");

    EXPECT_TRUE(IsInstalledExecutable(bin / "glyphwell", bin / "glyphwell"));
    EXPECT_TRUE(IsInstalledExecutable(temp_ / "bin" / "glyphwell", bin / "glyphwell"));
    // The link is on the installed side here, so both arguments have to be resolved.
    EXPECT_TRUE(IsInstalledExecutable(bin / "glyphwell", temp_ / "link-to-program"));
    EXPECT_FALSE(IsInstalledExecutable(temp_ / "glyphwell", bin / "glyphwell"));
    // The installed path does not exist in this case, which gives false instead of an error.
    EXPECT_FALSE(IsInstalledExecutable(bin / "glyphwell", temp_ / "usr" / "local" / "glyphwell"));
    EXPECT_FALSE(IsInstalledExecutable({}, bin / "glyphwell")) << "no executable known";
}

// StoreTest sets HOME, yet both files stay beside the executable because this program is not
// installed. The two path functions must agree with the place.
TEST_F(SettingsFolder, TheTestProgramIsNoInstalledOne) {
    const SettingsPlaceFacts facts = SettingsPlaceFactsOfThisRun();
    EXPECT_FALSE(facts.installed);
    EXPECT_EQ(SettingsPlaceOfThisRun().settingsFile, facts.executableFolder / "Config.ini");
    EXPECT_EQ(SettingsPlaceOfThisRun().tokenCacheFile, facts.executableFolder / "set.dat");
    EXPECT_EQ(SettingsFilePath(), facts.executableFolder / "Config.ini");
    EXPECT_EQ(TokenCachePath(), facts.executableFolder / "set.dat");
}

}  // namespace
}  // namespace glyphwell
