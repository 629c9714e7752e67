#include <QApplication>

#include "common/Errors.h"
#include "common/ProductSettings.h"
#include "service/RecognitionClient.h"
#include "store/Credentials.h"
#include "store/LocalClock.h"
#include "store/TokenCache.h"
#include "ui/BusyCursor.h"
#include "ui/MessageBoxes.h"
#include "ui/Unit1.h"
#include "ui/Utf8QString.h"
#include "ui/WithoutInput.h"

// The access token request: Button_GetTokenClick.
namespace glyphwell {

void TForm1::Button_GetTokenClick() {
    if (!Edit_Token.text().isEmpty()) {
        ShowPlainMessage(QStringLiteral("当前已经有token了，请不要重复申请"));
        return;
    }
    // A secret key that can no longer be unprotected is not sent: its message ends the press.
    RequireReadableSecretKey(Edit_SecretKey.text().toStdString(), SettingsFilePath());
    SetStatusText(QStringLiteral("正在获取token请稍候..."));
    QApplication::processEvents();  // paint it before the request (WithoutInput.h)
    const BusyCursor busy;

    std::optional<std::string> token;
    try {
        const TokenCredentials credentials{Edit_AppID.text().toStdU16String(),
                                           Edit_SecretKey.text().toStdU16String()};
        const LocalDateTime clock = LocalNow();
        token = RunWithoutInput([&] { return client_.FetchToken(credentials, clock); });
    } catch (const Abort&) {
        throw;  // the window is closing: nothing more is shown
    } catch (const std::exception&) {
        // Reported in the status bar only; the caller goes on without a token.
        SetStatusText(QStringLiteral("获取token出错,请联系客服") + Utf8(settings::SupportContact));
        return;
    }
    SetStatusText(QString());

    if (!token) {
        ShowPlainMessage(QStringLiteral("取得的token为空"));
        return;
    }
    Edit_Token.setText(QString::fromStdString(*token));
    SaveTokenCache(TokenCachePath(), *token, LocalSecondsNow() + TokenLifetimeSeconds);
}

}  // namespace glyphwell
