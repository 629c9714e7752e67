#include <QApplication>

#include "common/Errors.h"
#include "common/ProductSettings.h"
#include "service/HttpsExchange.h"
#include "service/MultipartForm.h"
#include "service/ServiceConstants.h"
#include "service/TokenExtraction.h"
#include "store/ExecutableDirectory.h"
#include "store/LocalClock.h"
#include "store/TokenCache.h"
#include "ui/BlockingCall.h"
#include "ui/BusyCursor.h"
#include "ui/MessageBoxes.h"
#include "ui/Unit1.h"
#include "ui/Utf8QString.h"

// The access token request: Button_GetTokenClick.
namespace glyphwell {
namespace {

// The reply text of the token request; any failure of the exchange throws.
std::string PostTokenRequest(const std::u16string& apiKey, const std::u16string& secretKey) {
    const std::string boundary = MultipartBoundary(LocalNow());
    const std::string body = BuildTokenRequestBody(boundary, apiKey, secretKey);
    const std::string contentType = TokenRequestContentType(boundary);
    const ServiceEndpoint endpoint = ServiceEndpointFromEnvironment();
    return RunWithoutInput([&] {
        return PostHttpsText(endpoint,
                             HttpsPost{TokenPath, contentType, body, TokenTimeout, TokenTimeout});
    });
}

}  // namespace

void TForm1::Button_GetTokenClick() {
    if (!Edit_Token.text().isEmpty()) {
        ShowPlainMessage(QStringLiteral("当前已经有token了，请不要重复申请"));
        return;
    }
    SetStatusText(QStringLiteral("正在获取token请稍候..."));
    QApplication::processEvents();
    const BusyCursor busy;

    std::string reply;
    try {
        reply = PostTokenRequest(Edit_AppID.text().toStdU16String(),
                                 Edit_SecretKey.text().toStdU16String());
    } catch (const Abort&) {
        throw;  // the window is closing: nothing more is shown
    } catch (const std::exception&) {
        // Reported in the status bar only; the caller goes on without a token.
        SetStatusText(QStringLiteral("获取token出错,请联系客服") + Utf8(settings::SupportContact));
        return;
    }
    SetStatusText(QString());

    const std::optional<std::string> token = ExtractAccessToken(reply);
    if (!token) {
        ShowPlainMessage(QStringLiteral("取得的token为空"));
        return;
    }
    Edit_Token.setText(QString::fromStdString(*token));
    SaveTokenCache(TokenCachePath(), *token, LocalSecondsNow() + TokenLifetimeSeconds);
}

}  // namespace glyphwell
