/*
 * Reads and writes single keys of an INI file and checks both the values returned and the text
 * left behind. Reading something that is not there gives an empty string or nullopt, whereas a
 * write that cannot be done throws an Error naming the file. The tests work in a fresh temporary
 * folder, where Config.ini does not exist until a test makes it, and compare decoded text where
 * the encoding may differ by platform.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/Errors.h"
#include "store/ProfileStrings.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/ProfileFileBytes.h"
#include "tests/support/UnderWine.h"

namespace glyphwell {
namespace {

using testing::ProfileFileBytes;
using testing_support::ReadBytes;
using testing_support::StoreTest;
using testing_support::WriteBytes;

class ProfileFile : public StoreTest {
protected:
    // Catches only Error, so an exception of another type escapes and fails the test. FAIL returns
    // from this helper alone, and the calling test carries on.
    void ExpectUnableToWrite(const std::filesystem::path& file) {
        try {
            WriteProfileString(file, "参数", "AppID", "x");
            FAIL() << "no error";
        } catch (const Error& error) {
            EXPECT_EQ(error.what(), "Unable to write to " + file.string());
        }
    }

    std::string FileText() const { return testing_support::ReadText(file_); }

    std::filesystem::path file_ = temp_ / "Config.ini";
};

TEST_F(ProfileFile, MissingFileReadsEmptyAndIsCreatedByAWrite) {
    // ReadProfileString gives the same empty string for a missing file as for an empty value;
    // ReadProfileValue is the one that separates them.
    EXPECT_EQ(ReadProfileString(file_, "参数", "AppID"), "");
    WriteProfileString(file_, "参数", "AppID", "abc");
    // On Windows in the ANSI code page when it has "参数", else in UTF-16 with its mark:
    // read either way, the section keeps its name.
    EXPECT_EQ(FileText(), "[参数]\r\nAppID=abc\r\n");
    // Asked for as appid but written as AppID: key names match whatever their case.
    EXPECT_EQ(ReadProfileString(file_, "参数", "appid"), "abc");
}

TEST_F(ProfileFile, PlainFileGainsTheSectionAndKeepsItsOwn) {
    // Starts without the section to be written, so the write has to add it and still leave Window
    // readable.
    WriteBytes(file_, "[Window]\r\nLeft=10\r\n");
    WriteProfileString(file_, "参数", "AppID", "abc");
    EXPECT_EQ(ReadProfileString(file_, "参数", "AppID"), "abc") << FileText();
    EXPECT_EQ(ReadProfileString(file_, "Window", "Left"), "10") << FileText();
}

// A key set to nothing is there; a missing key, section or file is not.
TEST_F(ProfileFile, ValueTellsAnEmptyKeyFromAMissingOne) {
    // No file exists yet at this point; the missing key and missing section are checked further
    // down.
    EXPECT_EQ(ReadProfileValue(file_, "参数", "CaptureShortcut"), std::nullopt);
    // The AppID value has spaces both outside and inside its quotes: the outer ones and the quotes
    // are dropped, the inner ones kept, leaving a space, x and a space.
    WriteBytes(file_, ProfileFileBytes("[参数]\r\nCaptureShortcut=\r\nAppID= \" x \" \r\n"));
    EXPECT_EQ(ReadProfileValue(file_, "参数", "captureshortcut"), std::optional<std::string>(""));
    EXPECT_EQ(ReadProfileValue(file_, "参数", "AppID"), std::optional<std::string>(" x "));
    EXPECT_EQ(ReadProfileValue(file_, "参数", "SecretKey"), std::nullopt);
    EXPECT_EQ(ReadProfileValue(file_, "其他", "CaptureShortcut"), std::nullopt);
}

// Line ends of other kinds are the INI editor's test (IniEditorTest): Windows' profile API
// writes CR LF.
TEST_F(ProfileFile, WriteLeavesTheRestOfTheFileAsItWas) {
    // The note after old counts as part of the value, so replacing AppID removes it too, while the
    // comment on a line of its own stays.
    const std::string before =
        "; kept\r\n[Window]\r\nLeft=10\r\n\r\n[参数]\r\nAppID=old ; note\r\n\r\n[Z]\r\nq=1\r\n";
    WriteBytes(file_, ProfileFileBytes(before));
    WriteProfileString(file_, "参数", "AppID", "new");
    // An empty value writes the key with nothing after the equals sign; it does not delete the
    // key. The new line goes after the section's last key, before the blank line.
    WriteProfileString(file_, "参数", "SecretKey", "");
    EXPECT_EQ(ReadProfileString(file_, "Window", "Left"), "10");
    EXPECT_EQ(ReadProfileString(file_, "Z", "q"), "1");
    EXPECT_EQ(ReadProfileString(file_, "参数", "AppID"), "new");
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(FileText().rfind("; kept\r\n[Window]\r\n", 0), 0u) << FileText();
    // Placed after the checks that hold under Wine too, since skipping leaves the test.
    if (testing::RunningUnderWine()) {
        GTEST_SKIP() << "Wine's profile API drops blank lines when it rewrites a file; "
                        "only Windows can judge the exact text";
    }
    EXPECT_EQ(FileText(),
              "; kept\r\n[Window]\r\nLeft=10\r\n\r\n[参数]\r\nAppID=new\r\nSecretKey=\r\n\r\n"
              "[Z]\r\nq=1\r\n");
}

TEST_F(ProfileFile, UnreadableOrMisplacedFileReadsEmpty) {
    std::filesystem::create_directory(file_);
    EXPECT_EQ(ReadProfileString(file_, "参数", "AppID"), "");
    EXPECT_EQ(ReadProfileString(temp_ / "none" / "Config.ini", "参数", "AppID"), "");
}

TEST_F(ProfileFile, FolderInTheFilesPlaceCannotBeWritten) {
    std::filesystem::create_directory(file_);
    ExpectUnableToWrite(file_);
}

TEST_F(ProfileFile, ParentThatIsAFileCannotBeWritten) {
    // A path below a regular file can never exist, so creating missing folders cannot help here.
    WriteBytes(temp_ / "plain", "x");
    ExpectUnableToWrite(temp_ / "plain" / "Config.ini");
}

TEST_F(ProfileFile, ReadOnlyFolderKeepsTheOldFile) {
    if (testing_support::PermissionsAreIgnored()) {
        GTEST_SKIP() << "folder permissions stop neither root nor anyone on Windows";
    }
    WriteBytes(file_, "[参数]\r\nAppID=old\r\n");
    // Without write permission no file can be created or renamed in the folder, although
    // Config.ini itself is still writable by its owner.
    std::filesystem::permissions(
        temp_.Path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    ExpectUnableToWrite(file_);
    // Restored before anything else, because the temporary folder cannot be emptied while it is
    // read-only. A FAIL in the helper does not skip this.
    std::filesystem::permissions(temp_.Path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadBytes(file_), "[参数]\r\nAppID=old\r\n");
}

}  // namespace
}  // namespace glyphwell
