#pragma once

#include <QTranslator>
#include <memory>

namespace glyphwell {

// Qt's own Chinese texts (确定, 打开, 取消, 复制 in message boxes, the file dialog and the
// text boxes' menus), installed whatever the system's language: every other text of the
// window is Chinese. Looked for in `translations/` beside the program (the Windows zip),
// then in Qt's own folder (Debian's qt6-translations-l10n). Without the file Qt's English
// texts stay. Keep the translator for as long as the application runs.
std::unique_ptr<QTranslator> InstallQtChineseTexts();

}  // namespace glyphwell
