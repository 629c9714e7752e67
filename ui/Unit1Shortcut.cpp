/*
 * Turns the stored setting into a choice, shows it in the about text, and only then takes hold of
 * the keys. Off and invalid settings both read as not enabled there and end without a hold; an
 * invalid one also leaves a status message.
 */
#include <optional>
#include <string>

#include "capture/GlobalShortcut.h"
#include "store/CaptureShortcutSetting.h"
#include "store/Credentials.h"
#include "store/ProfileStrings.h"
#include "ui/Reported.h"
#include "ui/Unit1.h"
#include "ui/Utf8QString.h"

// The capture's global shortcut: HoldCaptureShortcut.
namespace glyphwell {

void TForm1::HoldCaptureShortcut() {
    const std::optional<std::string> setting =
        ReadProfileValue(SettingsFilePath(), SettingsSection, CaptureShortcutKey);
    const ShortcutChoice choice =
        ChooseCaptureShortcut(setting ? std::optional<std::string_view>(*setting) : std::nullopt);
    if (choice.kind == ShortcutChoice::Kind::On) {
        captureShortcutText_ = Utf8(KeyCombinationText(choice.combination));
        aboutShortcut_.setText(QStringLiteral("区域识别快捷键：") + captureShortcutText_ +
                               QStringLiteral("\n（在 Config.ini 的 CaptureShortcut= 更改）"));
    } else {
        aboutShortcut_.setText(
            QStringLiteral("区域识别快捷键：未启用\n（在 Config.ini 的 CaptureShortcut= 设置）"));
    }
    aboutShortcut_.adjustSize();
    switch (choice.kind) {
        case ShortcutChoice::Kind::Off:
            return;
        case ShortcutChoice::Kind::Invalid:
            // ShowEngineAtStart writes only to an empty status panel, so this message survives it.
            SetStatusText(Utf8(InvalidShortcutMessage(*setting)));
            return;
        case ShortcutChoice::Kind::On:
            break;
    }
    // The about text already names the keys, even if the hold then reports a message through the
    // second callback.
    captureShortcut_ = HoldGlobalShortcut(
        choice.combination, {Reported([this] { StartQuickCapture(std::nullopt); }),
                             [this](const std::string& message) { SetStatusText(Utf8(message)); }});
}

}  // namespace glyphwell
