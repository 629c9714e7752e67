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
    WindowTokenRequestView view(*this);
    // A secret key that can no longer be unprotected is not sent: its message ends the press.
    const TokenReply reply = session.RequestToken(
        [this]() -> Credentials {
            return {Edit_AppID.text().toStdString(), Edit_SecretKey.text().toStdString()};
        },
        view);
    switch (reply.end) {
        case TokenReply::End::ExchangeFailed:
            // Reported in the status bar only; the caller goes on without a token.
            SetStatusText(Utf8(reply.message));
            break;
        case TokenReply::End::NoToken:
            SetStatusText(QString());
            break;
        case TokenReply::End::Received:
            SetStatusText(QString());
            Edit_Token.setText(QString::fromStdString(reply.token));
            session.Keep(reply.token);
            break;
    }
    return reply;
}

}  // namespace glyphwell
