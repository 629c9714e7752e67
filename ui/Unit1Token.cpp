#include <optional>

#include "session/TokenSession.h"
#include "store/Credentials.h"
#include "store/TokenCache.h"
#include "ui/MessageBoxes.h"
#include "ui/Unit1.h"
#include "ui/Utf8QString.h"
#include "ui/WindowTokenRequestView.h"

// The access token request: Button_GetTokenClick.
namespace glyphwell {
TokenSession TForm1::Tokens() const {
    return TokenSession(client_, TokenCachePath(), SettingsFilePath());
}

void TForm1::Button_GetTokenClick() {
    if (!Edit_Token.text().isEmpty()) {
        ShowPlainMessage(QStringLiteral("当前已经有token了，请不要重复申请"));
        return;
    }
    const TokenReply reply = RequestWindowToken();
    if (reply.end == TokenReply::End::NoToken) {
        ShowPlainMessage(Utf8(reply.message));
    }
}

TokenReply TForm1::RequestWindowToken() {
    const TokenSession session = Tokens();
    // Twice at most: a token fetched while another run changed the keys belongs to the old
    // ones, so it is dropped and asked for once more with the new keys.
    for (int attempt = 1;; ++attempt) {
        WindowTokenRequestView view(*this);
        // A secret key that can no longer be unprotected is not sent: its message ends the
        // press.
        const TokenReply reply = session.RequestToken(
            [this]() -> Credentials {
                return {Edit_AppID.text().toStdString(), Edit_SecretKey.text().toStdString()};
            },
            view);
        switch (reply.end) {
            case TokenReply::End::ExchangeFailed:
                // Reported in the status bar only; the caller goes on without a token.
                SetStatusText(Utf8(reply.message));
                return reply;
            case TokenReply::End::NoToken:
                SetStatusText(QString());
                return reply;
            case TokenReply::End::Received:
                break;
        }
        SetStatusText(QString());
        Edit_Token.setText(QString::fromStdString(reply.token));
        if (session.Keep(reply.token, reply.sentWith)) {
            return reply;
        }
        ReloadSettings();
        // Without an AppID now there is nothing to ask for.
        if (attempt == 2 || Edit_AppID.text().isEmpty()) {
            const std::string failed = TokenRequestFailedMessage();
            SetStatusText(Utf8(failed));
            return {TokenReply::End::ExchangeFailed, {}, failed, {}};
        }
    }
}

}  // namespace glyphwell
