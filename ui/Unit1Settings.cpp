#include "service/EngineChoice.h"
#include "store/Credentials.h"
#include "store/SettingsLock.h"
#include "ui/Unit1.h"

// Settings and token cache: LoadSettings, LoadTokenCache, Button3Click, Button4Click,
// ReloadSettings when another run changed them, and the engine they choose, said at start.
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
    const std::filesystem::path settingsFile = SettingsFilePath();
    const SettingsLock lock(settingsFile);
    SaveCredentials(settingsFile,
                    {Edit_AppID.text().toStdString(), Edit_SecretKey.text().toStdString()});
}

// Another run changed the settings files (--set-keys): the keys are read again, and the
// token of the old ones, which that run forgot in set.dat, is dropped from the field too.
void TForm1::ReloadSettings() {
    LoadSettings();
    Edit_Token.clear();
}

void TForm1::ShowEngineAtStart() {
    if (!statusPanel_.text().isEmpty()) {
        return;  // a message of the start (the shortcut's) stays
    }
    SetStatusText(
        UsesBuiltInEngine(Edit_Token.text().toStdString(), Edit_AppID.text().toStdString())
            ? QStringLiteral("未设置 AppID：图片在本机识别，不上传。设置密钥：glyphwell --set-keys")
            : QStringLiteral("已设置密钥：图片由云端服务识别。更改密钥：glyphwell --set-keys"));
}

// Only the field: the cache keeps its token, which comes back at the next start.
void TForm1::Button4Click() {
    Edit_Token.clear();
}

}  // namespace glyphwell
