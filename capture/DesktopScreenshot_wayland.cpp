#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <optional>
#include <string>

#include "capture/DesktopPortalNames.h"
#include "capture/DesktopScreenshot.h"

namespace glyphwell {
namespace {

const QString ScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");

// The method call returns at once; a person may have to answer a permission dialog before
// the picture comes. The portal itself waits for that dialog no longer than the bus's
// default call limit (25 s) and then drops the request without a word: no answer can come
// after that, so the program gives up soon after it instead of waiting on.
constexpr int CallTimeoutMs = 30'000;
constexpr int AnswerTimeoutMs = 30'000;

// Errors of the bus itself that mean: there is no screenshot portal on this desktop.
bool MeansNoPortal(const QString& errorName) {
    static const QStringList names = {QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"),
                                      QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"),
                                      QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
                                      QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                                      QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"),
                                      QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
                                      QStringLiteral("org.freedesktop.DBus.Error.TimedOut"),
                                      QStringLiteral("org.freedesktop.DBus.Error.Disconnected")};
    // Spawn.*: the bus knew a portal but could not start it.
    return names.contains(errorName) ||
           errorName.startsWith(QStringLiteral("org.freedesktop.DBus.Error.Spawn."));
}

// The folder where KDE's portal saves every shot before it hands it over.
QString PicturesFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
}

[[noreturn]] void Refuse(RefusalCause cause = RefusalCause::Refused) {
    const QString pictures = PicturesFolder();
    throw ScreenshotRefused(ScreenshotRefusalMessage(
        cause, DesktopKindOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString()),
        !pictures.isEmpty() && !QDir(pictures).exists(), pictures.toStdString()));
}

[[noreturn]] void NoPortal() {
    throw ScreenshotRefused(std::string(NoScreenshotPortalMessage));
}

// The request object's Response signal: (code, results); code 0 is success.
class PortalAnswer : public QObject {
    Q_OBJECT

public:
    std::optional<uint> code;
    QVariantMap results;
    QEventLoop loop;

public Q_SLOTS:
    void Respond(uint answerCode, const QVariantMap& answerResults) {
        code = answerCode;
        results = answerResults;
        loop.quit();
    }
};

// The request's object path as the portal builds it from our bus name and the token, so
// that the signal is listened for before the call can answer.
QString RequestPath(const QDBusConnection& bus, const QString& token) {
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

bool Listen(QDBusConnection& bus, const QString& path, PortalAnswer& answer) {
    return bus.connect(PortalService, path, RequestInterface, QStringLiteral("Response"), &answer,
                       SLOT(Respond(uint, QVariantMap)));
}

void Unlisten(QDBusConnection& bus, const QString& path, PortalAnswer& answer) {
    bus.disconnect(PortalService, path, RequestInterface, QStringLiteral("Response"), &answer,
                   SLOT(Respond(uint, QVariantMap)));
}

// Reads the picture the portal wrote and deletes the file at once: it may lie where
// every user can read it.
QImage TakePictureFile(const QString& uri) {
    const QUrl url(uri);
    if (!url.isLocalFile()) {
        Refuse();
    }
    const QString path = url.toLocalFile();
    QImage picture;
    {
        QImageReader reader(path);
        picture = reader.read();
    }
    QFile::remove(path);
    if (picture.isNull()) {
        Refuse();
    }
    return picture;
}

}  // namespace

// The call and the answer of one request. The Response signal is listened for before the
// call goes out, on the object path the portal builds from our bus name and the token.
struct DesktopScreenshot::Request {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QString path;
    PortalAnswer answer;
    std::optional<QDBusPendingCall> call;
    bool taken = false;

    Request() {
        if (!bus.isConnected()) {
            return;
        }
        const QString token =
            QStringLiteral("glyphwell_%1").arg(QRandomGenerator::global()->generate());
        path = RequestPath(bus, token);
        Listen(bus, path, answer);
        QDBusMessage message = QDBusMessage::createMethodCall(
            PortalService, PortalObject, ScreenshotInterface, QStringLiteral("Screenshot"));
        // No parent window to place a dialog over: the main window is hidden.
        message << QString()
                << QVariantMap{{QStringLiteral("handle_token"), token},
                               {QStringLiteral("interactive"), false}};
        call = bus.asyncCall(message, CallTimeoutMs);
    }

    ~Request() {
        if (!call) {
            return;
        }
        Unlisten(bus, path, answer);
        if (!taken || !answer.code) {
            bus.call(QDBusMessage::createMethodCall(PortalService, path, RequestInterface,
                                                    QStringLiteral("Close")),
                     QDBus::NoBlock);
        }
    }

    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    QImage Take() {
        taken = true;
        if (!call) {
            NoPortal();
        }
        call->waitForFinished();
        const QDBusMessage reply = call->reply();
        if (reply.type() != QDBusMessage::ReplyMessage) {
            if (MeansNoPortal(reply.errorName())) {
                NoPortal();
            }
            Refuse();
        }
        // An older portal may name the request differently: then follow its name.
        const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
        if (!handle.isEmpty() && handle != path) {
            Unlisten(bus, path, answer);
            path = handle;
            Listen(bus, path, answer);
        }
        if (!answer.code) {
            QTimer::singleShot(AnswerTimeoutMs, &answer.loop, &QEventLoop::quit);
            answer.loop.exec(QEventLoop::ExcludeUserInputEvents);
        }
        if (!answer.code) {
            Refuse(RefusalCause::NoAnswer);
        }
        if (*answer.code != 0) {
            Refuse();
        }
        return TakePictureFile(answer.results.value(QStringLiteral("uri")).toString());
    }
};

DesktopScreenshot::DesktopScreenshot() : request_(std::make_unique<Request>()) {}
DesktopScreenshot::~DesktopScreenshot() = default;
DesktopScreenshot::DesktopScreenshot(DesktopScreenshot&&) noexcept = default;
DesktopScreenshot& DesktopScreenshot::operator=(DesktopScreenshot&&) noexcept = default;

QImage DesktopScreenshot::Take() {
    if (!request_) {
        Refuse();
    }
    return request_->Take();
}

}  // namespace glyphwell

#include "DesktopScreenshot_wayland.moc"
