/*
 * Saves credentials to an INI file in the fixture's temporary folder, loads them back and compares
 * both the raw file text and the loaded fields. The stored SecretKey is also read and unprotected
 * on its own, so a fault in the file layout and one in loading fail in different assertions. The
 * tests rely on file_ being absent until they write it.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/Errors.h"
#include "store/Credentials.h"
#include "store/DataProtection.h"
#include "store/ProfileStrings.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/ProfileFileBytes.h"

namespace glyphwell {
namespace {

using testing::ProfileFileBytes;
using testing_support::ReadBytes;
using testing_support::StoreTest;
using testing_support::WriteBytes;

class CredentialsFile : public StoreTest {
protected:
    std::string FileText() const { return testing_support::ReadText(file_); }

    std::filesystem::path file_ = temp_ / "Config.ini";
};

TEST_F(CredentialsFile, SavedSecretIsProtectedAndReadBack) {
    const Credentials saved{"AbCdEfGhIjKlMnOpQrStUvWx", "0123456789abcdefghijABCDEFGHIJkl"};
    SaveCredentials(file_, saved);
    const std::string text = FileText();
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The protected secret that follows differs from run to run and cannot be compared literally.
    EXPECT_EQ(text.rfind("[参数]\r\nAppID=AbCdEfGhIjKlMnOpQrStUvWx\r\nSecretKey=", 0), 0u) << text;
    EXPECT_EQ(text.find(saved.secretKey), std::string::npos);
    const std::string stored = ReadProfileString(file_, "参数", "SecretKey");
    EXPECT_EQ(UnprotectValue(stored), saved.secretKey);

    const Credentials loaded = LoadCredentials(file_);
    EXPECT_EQ(loaded.appId, saved.appId);
    EXPECT_EQ(loaded.secretKey, saved.secretKey);
}

TEST_F(CredentialsFile, EmptyFieldsAreWrittenAsEmptyValues) {
    SaveCredentials(file_, {"", ""});
    EXPECT_EQ(FileText(), "[参数]\r\nAppID=\r\nSecretKey=\r\n");
    const Credentials loaded = LoadCredentials(file_);
    EXPECT_EQ(loaded.appId, "");
    EXPECT_EQ(loaded.secretKey, "");
}

TEST_F(CredentialsFile, ClearSecretIsReadAsItStands) {
    WriteBytes(file_, ProfileFileBytes(
                          "[参数]\r\nAppID=id\r\nSecretKey=0123456789abcdefghijABCDEFGHIJkl\r\n"));
    EXPECT_EQ(LoadCredentials(file_).secretKey, "0123456789abcdefghijABCDEFGHIJkl");
}

TEST_F(CredentialsFile, MissingFileGivesEmptyCredentials) {
    const Credentials loaded = LoadCredentials(file_);
    EXPECT_EQ(loaded.appId, "");
    EXPECT_EQ(loaded.secretKey, "");
}

TEST_F(CredentialsFile, FailedFirstWriteStopsTheSave) {
    // A plain file stands where the parent folder should be, so the path cannot be opened whatever
    // the user's permissions.
    WriteBytes(temp_ / "plain", "x");
    const auto file = temp_ / "plain" / "Config.ini";
    try {
        SaveCredentials(file, {"id", "secret"});
        FAIL() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(error.what(), "Unable to write to " + file.string());
    }
    // Protecting a non-empty secret creates the key folder, so its absence shows that the save
    // failed before ProtectValue ran.
    EXPECT_FALSE(std::filesystem::exists(KeyFolder())) << "the secret was never protected";
}

}  // namespace
}  // namespace glyphwell
