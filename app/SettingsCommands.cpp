#include "app/SettingsCommands.h"

#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "app/InstanceChannel.h"
#include "app/SettingsChangedRequest.h"
#include "app/StandardInput.h"
#include "common/ErrorText.h"
#include "common/Errors.h"
#include "common/FileMessages.h"
#include "common/ProductSettings.h"
#include "store/Credentials.h"
#include "store/FileAccess.h"
#include "store/LocalClock.h"
#include "store/ProfileStrings.h"
#include "store/SettingsLock.h"
#include "store/TokenCache.h"

namespace glyphwell {
namespace {

// The prompts on the terminal (standard error, so that standard output holds only the
// path), the SecretKey typed unseen.
class TerminalPrompts final : public KeyPrompts {
public:
    explicit TerminalPrompts(std::ostream& terminal) : terminal_(terminal) {}

    void Ask(std::string_view prompt) override { terminal_ << prompt << std::flush; }
    void HideTyping() override { ShowStandardInputTyping(false); }
    void ShowTyping() override {
        ShowStandardInputTyping(true);
        terminal_ << "\n" << std::flush;  // the line end the hidden Enter did not show
    }

private:
    std::ostream& terminal_;
};

// Every running window reads the new keys and drops the old token. One that cannot be
// told keeps the old keys until it is started again: the user hears so.
void TellRunningInstances(std::ostream& err) {
    std::size_t untold = 0;
    try {
        untold = TellEveryRunningInstance(settings::ProductName, EncodeSettingsChangedRequest());
    } catch (const Error&) {
        return;  // no folder for instances: none runs
    }
    if (untold > 0) {
        err << "正在运行的 Glyphwell 没有接受新的密钥：请关闭它再重新启动，新密钥才会生效\n";
    }
}

int Failed(std::ostream& err) {
    if (const std::optional<std::string> text = ErrorReportText(std::current_exception())) {
        err << *text << "\n";
    }
    return 1;
}

}  // namespace

int SetKeys(std::istream& in, KeyPrompts* prompts, std::ostream& out, std::ostream& err,
            OutputTarget outTarget) {
    try {
        // The place first: without one, nobody is asked for a secret.
        const std::filesystem::path settingsFile = SettingsFilePath();
        const std::filesystem::path tokenCache = TokenCachePath();
        KeepMemoryPrivate();
        const Credentials keys = ReadKeys(in, prompts);
        {
            // The folder first, so that even the first run takes turns with the others.
            try {
                CreateFolderFor(settingsFile);
            } catch (const Error&) {
                throw Error(UnableToWriteMessage(settingsFile));
            }
            // Runs at the same time take turns: each leaves both keys of its own, and a
            // window's token of the old keys is either forgotten here or never kept.
            const SettingsLock lock(settingsFile);
            SaveCredentials(settingsFile, keys);
            ForgetCachedToken(tokenCache, LocalSecondsNow());
        }
        TellRunningInstances(err);
        out << TextForOutput(PathUtf8(settingsFile), outTarget) << "\n";
        out.flush();
        return out ? 0 : 1;
    } catch (...) {
        return Failed(err);
    }
}

int SetKeysFromStandardInput(std::ostream& out, std::ostream& err, OutputTarget outTarget) {
    if (!StandardInputIsTerminal()) {
        return SetKeys(std::cin, nullptr, out, err, outTarget);
    }
    TerminalPrompts prompts(err);
    return SetKeys(std::cin, &prompts, out, err, outTarget);
}

int PrintSettingsPlace(std::ostream& out, std::ostream& err, OutputTarget outTarget) {
    try {
        const std::filesystem::path settingsFile = SettingsFilePath();
        const std::filesystem::path tokenCache = TokenCachePath();
        out << TextForOutput(PathUtf8(settingsFile), outTarget) << "\n"
            << TextForOutput(PathUtf8(tokenCache), outTarget) << "\n";
        out.flush();
        return out ? 0 : 1;
    } catch (...) {
        return Failed(err);
    }
}

}  // namespace glyphwell
