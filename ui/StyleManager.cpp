/*
 * Looks a style up by name in a built-in table and applies its sheet over a fixed base style; an
 * unknown name and an unreadable sheet share one failure path.
 */
#include "ui/StyleManager.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>

#include "common/ProductSettings.h"
#include "ui/Utf8QString.h"

namespace glyphwell {
namespace {

struct EmbeddedStyle {
    QString name;
    QString resource;
};

// Built on the first call and kept until exit, so the returned reference stays valid.
const QList<EmbeddedStyle>& EmbeddedStyles() {
    static const QList<EmbeddedStyle> styles{
        {QStringLiteral("Sapphire Kamri"), QStringLiteral(":/styles/SapphireKamri.qss")},
    };
    return styles;
}

void ShowStyleNotFound(const QString& name) {
    QMessageBox box(QMessageBox::Critical, Utf8(settings::ProductName),
                    QStringLiteral("Style '%1' not found").arg(name), QMessageBox::Close);
    // Keeps markup in a name from being rendered.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

bool TrySetStyle(QApplication& application, const QString& name, bool showErrorDialog) {
    for (const EmbeddedStyle& style : EmbeddedStyles()) {
        if (style.name.compare(name, Qt::CaseInsensitive) != 0) {
            continue;
        }
        QFile sheet(style.resource);
        // Opened before either setter runs, so a failure leaves the current look untouched.
        if (!sheet.open(QIODevice::ReadOnly)) {
            break;
        }
        application.setStyle(QStringLiteral("Fusion"));  // a base that honours every rule
        application.setStyleSheet(QString::fromUtf8(sheet.readAll()));
        return true;
    }
    // The box is modal, so false is returned only after it closes.
    if (showErrorDialog) {
        ShowStyleNotFound(name);
    }
    return false;
}

}  // namespace glyphwell
