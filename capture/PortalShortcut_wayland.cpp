#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QObject>
#include <QRandomGenerator>
#include <QVariantMap>
#include <memory>

#include "capture/DesktopMessages.h"
#include "capture/DesktopPortalNames.h"
#include "capture/PortalShortcut.h"

// The shortcut of a Wayland desktop through its portal: CreateSession, then BindShortcuts in
// that session, then each Activated signal of our shortcut is a press.
namespace glyphwell {
namespace {

const QString ShortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
const QString ShortcutId = QStringLiteral("capture");

// One entry of BindShortcuts' a(sa{sv}): the shortcut's id and its description and trigger.
struct PortalShortcutEntry {
    QString id;
    QVariantMap properties;
};

}  // namespace
}  // namespace glyphwell

Q_DECLARE_METATYPE(glyphwell::PortalShortcutEntry)

namespace glyphwell {
namespace {

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcutEntry& entry) {
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}

QString RequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

QString NewToken(const char* prefix) {
    return QStringLiteral("%1_%2")
        .arg(QLatin1String(prefix))
        .arg(QRandomGenerator::global()->generate());
}

class PortalShortcut final : public QObject, public GlobalShortcut {
    Q_OBJECT

public:
    PortalShortcut(const KeyCombination& combination, ShortcutHandlers handlers)
        : combination_(combination), handlers_(std::move(handlers)) {}

    ~PortalShortcut() override {
        if (!session_.isEmpty()) {
            bus_.disconnect(PortalService, PortalObject, ShortcutsInterface,
                            QStringLiteral("Activated"), this,
                            SLOT(Activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
            bus_.call(QDBusMessage::createMethodCall(
                          PortalService, session_, QStringLiteral("org.freedesktop.portal.Session"),
                          QStringLiteral("Close")),
                      QDBus::NoBlock);
        }
    }

    // Asks for the interface's version first, without waiting for it: a portal started by
    // the bus can take many seconds, and the window does not wait. A portal without the
    // interface (GNOME before 48, wlroots desktops) binds nothing, and neither does
    // Plasma 5.27's first version: its BindShortcuts opens System Settings by itself and
    // answers with nothing bound. The status line then says once how to bind the
    // desktop's own shortcut to `glyphwell --capture` instead.
    void Start() {
        QDBusMessage get = QDBusMessage::createMethodCall(
            PortalService, PortalObject, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        get << ShortcutsInterface << QStringLiteral("version");
        QDBusPendingCallWatcher* watcher =
            std::make_unique<QDBusPendingCallWatcher>(bus_.asyncCall(get), this).release();
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* finished) {
                    const QDBusPendingReply<QDBusVariant> reply = *finished;
                    finished->deleteLater();
                    const uint version = reply.isError() ? 0 : reply.value().variant().toUInt();
                    const DesktopKind desktop =
                        DesktopKindOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString());
                    if (version == 0 || (desktop == DesktopKind::Kde && version == 1)) {
                        Tell(ShortcutNotOfferedMessage(combination_, desktop));
                        return;
                    }
                    CreateSession();
                });
    }

private:
    void CreateSession() {
        const QString token = NewToken("glyphwell");
        QVariantMap options{
            {QStringLiteral("handle_token"), token},
            {QStringLiteral("session_handle_token"), NewToken("glyphwell_session")}};
        Expect(token, SLOT(SessionCreated(uint, QVariantMap)));
        QDBusMessage call = QDBusMessage::createMethodCall(
            PortalService, PortalObject, ShortcutsInterface, QStringLiteral("CreateSession"));
        call << options;
        Send(call);
    }

public Q_SLOTS:
    void SessionCreated(uint code, const QVariantMap& results) {
        StopExpecting(SLOT(SessionCreated(uint, QVariantMap)));
        const QVariant handle = results.value(QStringLiteral("session_handle"));
        session_ = handle.canConvert<QDBusObjectPath>() ? handle.value<QDBusObjectPath>().path()
                                                        : handle.toString();
        if (code != 0 || session_.isEmpty()) {
            session_.clear();
            Fail(QStringLiteral("桌面未允许"));
            return;
        }
        bus_.connect(PortalService, PortalObject, ShortcutsInterface, QStringLiteral("Activated"),
                     this, SLOT(Activated(QDBusObjectPath, QString, qulonglong, QVariantMap)));
        const QString token = NewToken("glyphwell");
        Expect(token, SLOT(ShortcutsBound(uint, QVariantMap)));
        const QList<PortalShortcutEntry> shortcuts{
            {ShortcutId,
             {{QStringLiteral("description"), QStringLiteral("区域识别")},
              {QStringLiteral("preferred_trigger"),
               QString::fromStdString(PortalTriggerText(combination_))}}}};
        QDBusMessage call = QDBusMessage::createMethodCall(
            PortalService, PortalObject, ShortcutsInterface, QStringLiteral("BindShortcuts"));
        call << QVariant::fromValue(QDBusObjectPath(session_)) << QVariant::fromValue(shortcuts)
             << QString() << QVariantMap{{QStringLiteral("handle_token"), token}};
        Send(call);
    }

    void ShortcutsBound(uint code, const QVariantMap&) {
        StopExpecting(SLOT(ShortcutsBound(uint, QVariantMap)));
        if (code != 0) {
            Fail(QStringLiteral("桌面未允许"));
        }
    }

    void Activated(const QDBusObjectPath& session, const QString& id, qulonglong,
                   const QVariantMap&) {
        if (session.path() == session_ && id == ShortcutId && handlers_.pressed) {
            handlers_.pressed();
        }
    }

private:
    // The Response signal is listened for before the call goes out, on the object path the
    // portal builds from our bus name and the token.
    void Expect(const QString& token, const char* slot) {
        requestPath_ = RequestPath(bus_, token);
        bus_.connect(PortalService, requestPath_, RequestInterface, QStringLiteral("Response"),
                     this, slot);
    }
    void StopExpecting(const char* slot) {
        bus_.disconnect(PortalService, requestPath_, RequestInterface, QStringLiteral("Response"),
                        this, slot);
    }

    void Send(const QDBusMessage& call) {
        // Owned by this object from here on; it deletes itself once it has been answered.
        QDBusPendingCallWatcher* watcher =
            std::make_unique<QDBusPendingCallWatcher>(bus_.asyncCall(call), this).release();
        connect(watcher, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* finished) {
                    if (finished->isError()) {
                        Fail(finished->error().message());
                    }
                    finished->deleteLater();
                });
    }

    void Fail(const QString& reason) {
        Tell(ShortcutRefusedMessage(combination_, reason.toStdString()));
    }

    // The status line hears of a shortcut not held once.
    void Tell(const std::string& message) {
        if (failed_ || !handlers_.failed) {
            return;
        }
        failed_ = true;
        handlers_.failed(message);
    }

    KeyCombination combination_;
    ShortcutHandlers handlers_;
    QDBusConnection bus_ = QDBusConnection::sessionBus();
    QString requestPath_;
    QString session_;
    bool failed_ = false;
};

}  // namespace

std::unique_ptr<GlobalShortcut> HoldPortalShortcut(const KeyCombination& combination,
                                                   ShortcutHandlers handlers) {
    qDBusRegisterMetaType<PortalShortcutEntry>();
    qDBusRegisterMetaType<QList<PortalShortcutEntry>>();
    if (!QDBusConnection::sessionBus().isConnected()) {
        return nullptr;  // the desktop entry's action and the keyboard settings bind it
    }
    auto shortcut = std::make_unique<PortalShortcut>(combination, std::move(handlers));
    shortcut->Start();
    return shortcut;
}

}  // namespace glyphwell

#include "PortalShortcut_wayland.moc"
