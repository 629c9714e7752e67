#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "common/ProductSettings.h"
#include "ui/DesktopNotification.h"
#include "ui/QuickCaptureNotice.h"
#include "ui/Utf8QString.h"

namespace glyphwell {
namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
constexpr int DefaultTimeout = -1;  // the server's own

void Notify(const QString& summary, const QString& body) {
    QDBusMessage call =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    call << Utf8(settings::ProductName) << 0U << QStringLiteral("glyphwell") << summary << body
         << QStringList() << QVariantMap() << DefaultTimeout;
    // No answer is awaited: a missing server costs nothing but the notification.
    call.setAutoStartService(true);
    static_cast<void>(QDBusConnection::sessionBus().asyncCall(call));
}

}  // namespace

void ShowDesktopNotification(QWidget& /*window*/, const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return;
    }
    // The capabilities first: a server that reads markup in the body would take a line's
    // "<" or "&" for it.
    const QDBusMessage question =
        QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(question));  // deletes itself
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher,
        [summary, body](QDBusPendingCallWatcher* finished) {
            finished->deleteLater();
            const QDBusPendingReply<QStringList> reply = *finished;
            if (reply.isError()) {
                return;  // no notification server on this desktop
            }
            const bool markup = reply.value().contains(QStringLiteral("body-markup"));
            Notify(summary, markup ? Utf8(EscapedForNotificationMarkup(body.toStdString())) : body);
        });
}

}  // namespace glyphwell
