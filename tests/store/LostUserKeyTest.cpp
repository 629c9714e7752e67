/*
 * Saves a secret and a token while the per-user key works, puts something unusable in the key's
 * place, and checks what the readers report afterwards. The damage is a test parameter, so one
 * test body runs once for each way of losing the key. Keys, settings and cache all lie in the
 * temporary folder of StoreTest, so the runs share nothing. Two plain tests beside it cover which
 * stored texts count as protected and which secrets pass the readability check.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "common/Errors.h"
#include "store/Credentials.h"
#include "store/DataProtection.h"
#include "store/ProfileStrings.h"
#include "store/TokenCache.h"
#include "store/UserKey.h"
#include "tests/store/StoreTestSupport.h"

// Values protected under a per-user key that has since been lost or damaged: they stay
// recognisable as protected and are never taken for the clear text.
namespace glyphwell {
namespace {

using testing_support::StoreTest;
using testing_support::WriteBytes;

// 32 characters, all from the base64 alphabet, so decoding succeeds (32 / 4 * 3 = 24 bytes) and
// cannot by itself tell this clear secret from a protected one.
constexpr std::string_view ClearSecret = "0123456789abcdefghijABCDEFGHIJkl";

// Both the mark and the length count: the mark alone is too short, while mark, nonce and tag with
// nothing protected between them is already accepted.
TEST(ProtectedForm, OnlyOurProtectedBytesCount) {
    const struct {
        std::string stored;
        bool isProtected;
    } cases[] = {
        {"", false},
        {std::string(ClearSecret), false},                        // valid base64 of 24 bytes
        {"R1dQAQ==", false},                                      // the mark alone
        {"R1dQAQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", true},   // mark, nonce, tag
        {"R1dQAgAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", false},  // another version
        {"24.6d5a1b.2592000.1572580800.282335", false},
        {"not base64 at all!", false},
    };
    for (const auto& c : cases) {
        // EXPECT lets the loop go on after a failure, so the printed text is what identifies the
        // row.
        EXPECT_EQ(IsProtectedForm(c.stored), c.isProtected) << c.stored;
    }
}

// The parameter pairs a name, which becomes part of the test's name, with the action that fills
// the removed key's place.
class LostUserKey : public StoreTest,
                    public ::testing::WithParamInterface<
                        std::pair<const char*, std::function<void(const std::filesystem::path&)>>> {
protected:
    // temp_ belongs to the base class, so it is already constructed when these initialisers use
    // it.
    std::filesystem::path settings_ = temp_ / "Config.ini";
    std::filesystem::path cache_ = temp_ / "set.dat";
};

TEST_P(LostUserKey, StoredSecretIsRefusedAndStoredTokenDropped) {
    WriteProfileString(settings_, SettingsSection, AppIdKey, "Ab3dEf6hIj9kLm2nOp5qRs8t");
    // Has to happen while the key is good: this is the value that becomes unreadable later.
    WriteProfileString(settings_, SettingsSection, SecretKeyKey, ProtectValue(ClearSecret));
    SaveTokenCache(cache_, "24.the-token", 1000);
    RequireReadableSecretKey(LoadCredentials(settings_).secretKey, settings_);  // still readable

    const std::filesystem::path key = UserKeyFile();
    // The name must be free first, because making a folder, link or fifo fails where a file
    // already stands.
    std::filesystem::remove(key);
    GetParam().second(key);
    // symlink_status does not follow links, so a link is recorded as a link and not as the file it
    // leads to.
    const auto damaged = std::filesystem::symlink_status(key).type();

    // Loading does not throw over an unreadable secret; the refusal comes from
    // RequireReadableSecretKey, which gets the loaded value next.
    const Credentials loaded = LoadCredentials(settings_);
    EXPECT_NE(loaded.secretKey, ClearSecret);
    try {
        RequireReadableSecretKey(loaded.secretKey, settings_);
        FAIL() << "a secret that cannot be read back was let through";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "“" + settings_.string() +
                      "”中保存的 SecretKey 在这个账户下已无法读取：保护它的密钥丢失或已损坏。"
                      "请在该文件的 [参数] 节中以明文重新写入 SecretKey=<密钥>");
    }
    // 999 is still before the saved time of 1000, so expiry cannot explain the missing token. The
    // result is an empty string, not the nullopt of an expired cache.
    EXPECT_EQ(ReadTokenCache(cache_, 999), std::string());
    // In the deleted case both types are not_found, which shows that reading did not create a new
    // key.
    EXPECT_EQ(std::filesystem::symlink_status(key).type(), damaged) << "the key is left alone";
}

// The deleted case does nothing more, as the test body has already removed the file.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LostUserKey,
    ::testing::Values(std::make_pair("deleted", [](const std::filesystem::path&) {}),
                      std::make_pair("truncated",
                                     [](const std::filesystem::path& key) {
                                         WriteBytes(key, "short");
                                     }),
                      std::make_pair("folder",
                                     [](const std::filesystem::path& key) {
                                         std::filesystem::create_directory(key);
                                     }),
                      std::make_pair("symlink",
                                     [](const std::filesystem::path& key) {
                                         // The link resolves within the key's own folder to a
                                         // regular file, so this case is not just a dangling link.
                                         WriteBytes(key.parent_path() / "elsewhere",
                                                    std::string(32, 'k'));
                                         std::filesystem::create_symlink("elsewhere", key);
                                     }),
                      std::make_pair("fifo",
                                     [](const std::filesystem::path& key) {
                                         // Opening a fifo for reading normally blocks until a
                                         // writer comes, so a reader that opened it plainly would
                                         // hang here. A failed ASSERT leaves only this lambda, not
                                         // the test.
                                         ASSERT_EQ(::mkfifo(key.c_str(), 0600), 0);
                                     })),
    [](const auto& caseInfo) { return std::string(caseInfo.param.first); });

// Returning at all is the check: an exception from either call fails the test.
TEST(ProtectedForm, ClearOrEmptySecretPasses) {
    RequireReadableSecretKey(ClearSecret, "Config.ini");
    RequireReadableSecretKey("", "Config.ini");
}

}  // namespace
}  // namespace glyphwell
