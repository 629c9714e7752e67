// A secret key protected under a per-user key that is then lost (a POSIX matter: the key
// file in XDG_DATA_HOME) is never sent by the token session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Errors.h"
#include "service/RecognitionClient.h"
#include "session/TokenSession.h"
#include "store/DataProtection.h"
#include "tests/session/RecordingView.h"
#include "tests/support/ProcessEnvironment.h"
#include "tests/support/TemporaryFolder.h"

namespace glyphwell::testing {
namespace {

TEST(LostSecretKey, IsNeverSentTheViewNeverBeginsAndTheMessageNamesTheSettingsFile) {
    const TemporaryFolder folder;
    SetVariable("XDG_DATA_HOME", (folder / "data").string());
    const std::string protectedSecret = ProtectValue("secret");
    std::filesystem::remove_all(folder / "data");

    // Any exchange would first read the endpoint.
    int endpointReads = 0;
    const RecognitionClient client([&]() -> ServiceEndpoint {
        ++endpointReads;
        throw Error("no service here");
    });
    const TokenSession session(client, folder / "set.dat", folder / "Config.ini");
    const std::string expected =
        "“" + (folder / "Config.ini").string() + "”中保存的 SecretKey 在这个账户下已无法读取";
    RecordingView view;
    try {
        session.RequestToken([&] { return Credentials{"k", protectedSecret}; }, view);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0U) << error.what();
    }
    EXPECT_TRUE(view.calls.empty());
    try {
        session.FetchToken({"k", protectedSecret});
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_EQ(std::string(error.what()).rfind(expected, 0), 0U) << error.what();
    }
    EXPECT_EQ(endpointReads, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "set.dat"));
}

}  // namespace
}  // namespace glyphwell::testing
