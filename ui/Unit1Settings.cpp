#include "store/Credentials.h"
#include "ui/Unit1.h"

// Settings and token cache: LoadSettings, LoadTokenCache, Button3Click, Button4Click.
namespace glyphwell {

void TForm1::LoadSettings() {
    const Credentials credentials = LoadCredentials(SettingsFilePath());
    Edit_AppID.setText(QString::fromStdString(credentials.appId));
    Edit_SecretKey.setText(QString::fromStdString(credentials.secretKey));
}

// Errors leave through FormCreate to the error report; the field then stays empty.
void TForm1::LoadTokenCache() {
    if (const auto token = Tokens().CachedToken()) {
        Edit_Token.setText(QString::fromStdString(*token));
    }
}

void TForm1::Button3Click() {
    SaveCredentials(SettingsFilePath(),
                    {Edit_AppID.text().toStdString(), Edit_SecretKey.text().toStdString()});
}

// Only the field: the cache keeps its token, which comes back at the next start.
void TForm1::Button4Click() {
    Edit_Token.clear();
}

}  // namespace glyphwell
