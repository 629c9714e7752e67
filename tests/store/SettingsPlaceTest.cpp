/*
 * Feeds made-up facts about a run to ChooseSettingsPlace and compares the two paths it returns, or
 * the error it throws, with a table. The facts are plain values, not read from the environment or
 * the disk, so the rules of both platforms can be tried on either one. Linux and Windows build the
 * facts, Beside, Users and NoPlace attach the expected outcome, and a single parameterised test
 * judges every row.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/Errors.h"
#include "common/FileMessages.h"
#include "store/SettingsPlace.h"

namespace glyphwell {
namespace {

using Rules = UserFolderRules;

// One run's facts and where its files go: both paths as UTF-8, or the message when there is
// no place.
struct PlaceCase {
    // Becomes the last part of the test's name, so it may hold only ASCII letters, digits and
    // underscores and must be unique within its table.
    const char* label;
    SettingsPlaceFacts facts;
    std::string settingsFile;
    std::string tokenCacheFile;
    // Decides which half of the test runs: empty means that a place is expected, and otherwise the
    // paths are ignored.
    std::string error;
};

// googletest finds this by argument-dependent lookup and prints the label in place of the struct's
// raw bytes.
void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.label;
}

// These folders need not exist; they only take part in path arithmetic.
constexpr const char* BuildFolder = "/home/ann/glyphwell/build";
constexpr const char* BinFolder = "/usr/bin";
constexpr const char* ProgramFiles = "C:\\Program Files\\Glyphwell";

// nullopt stands for a variable that is not set and an empty string for one set to nothing. Both
// kinds appear in the table, because both must be treated as giving no folder.
SettingsPlaceFacts Linux(bool installed, bool configBeside, std::optional<std::string> home,
                         std::optional<std::string> configHome = std::nullopt,
                         std::optional<std::string> cacheHome = std::nullopt) {
    SettingsPlaceFacts facts;
    // The folder merely matches the flag for realism; installed is passed on separately as its own
    // fact.
    facts.executableFolder = installed ? BinFolder : BuildFolder;
    facts.settingsFileBesideExecutable = configBeside;
    facts.installed = installed;
    facts.rules = Rules::Xdg;
    facts.home = std::move(home);
    facts.xdgConfigHome = std::move(configHome);
    facts.xdgCacheHome = std::move(cacheHome);
    return facts;
}

SettingsPlaceFacts Windows(bool installed, bool configBeside, std::optional<std::string> appData) {
    SettingsPlaceFacts facts;
    // Goes through Utf8Path like the expected paths, so both sides are converted in the same way.
    facts.executableFolder = Utf8Path(ProgramFiles);
    facts.settingsFileBesideExecutable = configBeside;
    facts.installed = installed;
    facts.rules = Rules::WindowsAppData;
    facts.appData = std::move(appData);
    // Set by a Linux shell's habits; Windows paths never come from them.
    facts.home = "/home/ann";
    // An absolute path that the Xdg rules would accept, so a mix-up of the two rule sets would
    // show as a wrong folder.
    facts.xdgConfigHome = "/home/ann/.config";
    return facts;
}

// For runs that keep both files next to the program. The paths are worked out before facts is
// moved into the result; afterwards its folder could no longer be relied on.
PlaceCase Beside(const char* label, SettingsPlaceFacts facts) {
    std::string settingsFile = PathUtf8(facts.executableFolder / "Config.ini");
    std::string tokenCacheFile = PathUtf8(facts.executableFolder / "set.dat");
    return {label, std::move(facts), std::move(settingsFile), std::move(tokenCacheFile), ""};
}

// For runs that use the user's own folders. The paths are written out in full in the table, so the
// test does not repeat the rule it checks.
PlaceCase Users(const char* label, SettingsPlaceFacts facts, std::string settingsFile,
                std::string tokenCacheFile) {
    return {label, std::move(facts), std::move(settingsFile), std::move(tokenCacheFile), ""};
}

// For runs without a usable folder; the paths stay empty because the test returns before comparing
// them.
PlaceCase NoPlace(const char* label, SettingsPlaceFacts facts, std::string error) {
    return {label, std::move(facts), "", "", std::move(error)};
}

// Expected when the settings file has no folder, whether or not the cache has one.
const std::string HomeMessage =
    "没有存放“Config.ini”的文件夹：请把 HOME 设为你的主文件夹，或把 XDG_CONFIG_HOME "
    "设为一个绝对路径的"
    "文件夹";
// Expected only once the settings file has found its folder: it names the cache file and
// XDG_CACHE_HOME instead.
const std::string CacheHomeMessage =
    "没有存放“set.dat”的文件夹：请把 HOME 设为你的主文件夹，或把 XDG_CACHE_HOME "
    "设为一个绝对路径的文件"
    "夹";
// One message is enough for Windows, where both files share the APPDATA folder and so fail
// together.
const std::string AppDataMessage = "没有存放“Config.ini”的文件夹：APPDATA 不是一个绝对路径的文件夹";

std::string CaseName(const testing::TestParamInfo<PlaceCase>& info) {
    return info.param.label;
}

class Place : public testing::TestWithParam<PlaceCase> {};

TEST_P(Place, IsChosenFromTheFacts) {
    const PlaceCase& c = GetParam();
    // A throwing call and a returning call need different checks, so the error rows are finished
    // inside this branch.
    if (!c.error.empty()) {
        try {
            ChooseSettingsPlace(c.facts);
            // Reached only if no exception came; FAIL then leaves the test.
            FAIL() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), c.error);
        }
        return;
    }
    // Compared as paths: the platform running the test may write its own separators.
    const SettingsPlace place = ChooseSettingsPlace(c.facts);
    // Path comparison goes element by element, so a doubled separator, as from the cache folder
    // /k//, does not matter. The UTF-8 text is printed for a readable failure.
    EXPECT_EQ(place.settingsFile, Utf8Path(c.settingsFile)) << PathUtf8(place.settingsFile);
    EXPECT_EQ(place.tokenCacheFile, Utf8Path(c.tokenCacheFile)) << PathUtf8(place.tokenCacheFile);
    // Ties the flag to the path actually returned, so the two cannot drift apart in any row that
    // yields a place.
    EXPECT_EQ(place.besideExecutable,
              place.settingsFile == c.facts.executableFolder / "Config.ini");
}

// A program that is not installed, or has Config.ini beside it, keeps its files there, even with
// XDG folders set or HOME missing. Otherwise each file looks for its own XDG folder, skipping one
// that is empty, relative or the root (//. counts as the root), and then falls back to HOME under
// the same conditions. So cfg with home /home/ann gives /home/ann/.config, whereas cfg with home /
// fails for the settings file although /ok would do for the cache. With only /cfg set and no HOME,
// the settings file is placed and the cache is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Linux, Place,
    testing::Values(
        Beside("BuildFolder", Linux(false, false, "/home/ann")),
        Beside("BuildFolderWithConfig", Linux(false, true, "/home/ann")),
        Beside("BuildFolderWithoutHome", Linux(false, false, std::nullopt)),
        Beside("InstalledWithConfigBesideIt", Linux(true, true, "/home/ann", "/home/ann/cfg")),
        Users("InstalledDefaults", Linux(true, false, "/home/ann"),
              "/home/ann/.config/Glyphwell/Config.ini", "/home/ann/.cache/Glyphwell/set.dat"),
        Users("InstalledAsRoot", Linux(true, false, "/root"), "/root/.config/Glyphwell/Config.ini",
              "/root/.cache/Glyphwell/set.dat"),
        Users("XdgFolders", Linux(true, false, "/home/ann", "/srv/ann/config", "/var/tmp/ann"),
              "/srv/ann/config/Glyphwell/Config.ini", "/var/tmp/ann/Glyphwell/set.dat"),
        Users("XdgFoldersEndingInASlash", Linux(true, false, "/home/ann/", "/c/", "/k//"),
              "/c/Glyphwell/Config.ini", "/k/Glyphwell/set.dat"),
        Users("EmptyXdgIsIgnored", Linux(true, false, "/home/ann", "", ""),
              "/home/ann/.config/Glyphwell/Config.ini", "/home/ann/.cache/Glyphwell/set.dat"),
        Users("RelativeXdgIsIgnored", Linux(true, false, "/home/ann", "cfg", "./cache"),
              "/home/ann/.config/Glyphwell/Config.ini", "/home/ann/.cache/Glyphwell/set.dat"),
        Users("RootFolderXdgIsIgnored", Linux(true, false, "/home/ann", "/", "//."),
              "/home/ann/.config/Glyphwell/Config.ini", "/home/ann/.cache/Glyphwell/set.dat"),
        Users("OneXdgFolderSet", Linux(true, false, "/home/ann", std::nullopt, "/tmp/c"),
              "/home/ann/.config/Glyphwell/Config.ini", "/tmp/c/Glyphwell/set.dat"),
        Users("XdgFoldersWithoutHome", Linux(true, false, std::nullopt, "/cfg", "/cache"),
              "/cfg/Glyphwell/Config.ini", "/cache/Glyphwell/set.dat"),
        Users("NonAsciiHome", Linux(true, false, "/home/安妮"),
              "/home/安妮/.config/Glyphwell/Config.ini", "/home/安妮/.cache/Glyphwell/set.dat"),
        NoPlace("NoHome", Linux(true, false, std::nullopt), HomeMessage),
        NoPlace("EmptyHome", Linux(true, false, ""), HomeMessage),
        NoPlace("RelativeHome", Linux(true, false, "home/ann"), HomeMessage),
        NoPlace("RootFolderAsHome", Linux(true, false, "/"), HomeMessage),
        NoPlace("RootFolderAsHomeWithRelativeXdg", Linux(true, false, "/", "cfg", "/ok"),
                HomeMessage),
        NoPlace("NoHomeForTheCacheOnly", Linux(true, false, std::nullopt, "/cfg"),
                CacheHomeMessage)),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Windows, Place,
    testing::Values(
        Beside("UnpackedZip", Windows(false, false, "C:\\Users\\Ann\\AppData\\Roaming")),
        Beside("UnpackedZipWithoutAppData", Windows(false, false, std::nullopt)),
        Beside("InstalledWithConfigBesideIt",
               Windows(true, true, "C:\\Users\\Ann\\AppData\\Roaming")),
        Users("Installed", Windows(true, false, "C:\\Users\\Ann\\AppData\\Roaming"),
              "C:\\Users\\Ann\\AppData\\Roaming\\Glyphwell\\Config.ini",
              "C:\\Users\\Ann\\AppData\\Roaming\\Glyphwell\\set.dat"),
        Users("AppDataEndingInABackslash", Windows(true, false, "D:\\Profiles\\安妮\\"),
              "D:\\Profiles\\安妮\\Glyphwell\\Config.ini",
              "D:\\Profiles\\安妮\\Glyphwell\\set.dat"),
        Users("AppDataOnAShare", Windows(true, false, "\\\\server\\profiles\\ann"),
              "\\\\server\\profiles\\ann\\Glyphwell\\Config.ini",
              "\\\\server\\profiles\\ann\\Glyphwell\\set.dat"),
        NoPlace("NoAppData", Windows(true, false, std::nullopt), AppDataMessage),
        NoPlace("EmptyAppData", Windows(true, false, ""), AppDataMessage),
        NoPlace("RelativeAppData", Windows(true, false, "AppData\\Roaming"), AppDataMessage),
        NoPlace("DriveRelativeAppData", Windows(true, false, "C:Roaming"), AppDataMessage),
        NoPlace("DriveRootAsAppData", Windows(true, false, "C:\\"), AppDataMessage)),
    CaseName);

}  // namespace
}  // namespace glyphwell
