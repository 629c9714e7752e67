#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "common/ErrorText.h"
#include "common/Errors.h"
#include "common/ProductSettings.h"
#include "service/EngineChoice.h"
#include "service/RecognitionPayload.h"
#include "session/TokenSession.h"
#include "ui/DesktopNotification.h"
#include "ui/QuickCaptureNotice.h"
#include "ui/Unit1.h"
#include "ui/Utf8QString.h"

// The one-gesture capture: StartQuickCapture.
namespace glyphwell {
namespace {

// Sets the flag for its life.
class RunningFlag {
public:
    explicit RunningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~RunningFlag() { flag_ = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;

private:
    bool& flag_;
};

// The token field for the renewal of a refused token, renewed without a message box.
class QuickCaptureTokenHolder final : public TokenHolder {
public:
    QuickCaptureTokenHolder(TForm1& form, std::function<TokenReply()> request)
        : form_(form), request_(std::move(request)) {}

    void Forget() override { form_.Edit_Token.clear(); }

    std::optional<std::string> Renew() override {
        const TokenReply reply = request_();
        if (reply.end != TokenReply::End::Received || reply.token.empty()) {
            return std::nullopt;
        }
        form_.SetStatusText(QStringLiteral("正在识别请稍候..."));  // the repeat follows
        return reply.token;
    }

private:
    TForm1& form_;
    std::function<TokenReply()> request_;
};

void Tell(QWidget& window, const QuickCaptureNotice& notice) {
    ShowDesktopNotification(window, Utf8(notice.summary), Utf8(notice.body));
}

void SetClipboardText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text, QClipboard::Clipboard);
    if (clipboard->supportsSelection()) {
        clipboard->setText(text, QClipboard::Selection);
    }
}

// A Wayland compositor takes the clipboard only from the client that has the keyboard:
// GNOME Shell drops a text set while the main window, just back from the capture, is not
// active yet. The text is set again the first time the window becomes active, once, if
// that comes soon: later, the user may have copied something else meanwhile. A busy
// desktop can take seconds to hand the window the keyboard, so "soon" is generous.
constexpr std::chrono::seconds ClipboardActivationPatience{30};

class ClipboardOnActivation final : public QObject {
public:
    ClipboardOnActivation(QWidget& window, QString text)
        : QObject(&window), window_(window), text_(std::move(text)) {
        setObjectName(QStringLiteral("ClipboardOnActivation"));
        window.installEventFilter(this);
        QTimer::singleShot(ClipboardActivationPatience, this, &ClipboardOnActivation::Drop);
    }

    void Drop() {
        window_.removeEventFilter(this);
        deleteLater();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate) {
            SetClipboardText(text_);
            Drop();
        }
        return false;
    }

private:
    QWidget& window_;
    QString text_;
};

// The text where another program pastes it: the clipboard, and on X11 the selection that
// a middle click pastes. The program serves both for as long as it runs.
void PutOnClipboard(QWidget& window, const QString& text) {
    for (auto* pending : window.findChildren<ClipboardOnActivation*>(
             QStringLiteral("ClipboardOnActivation"), Qt::FindDirectChildrenOnly)) {
        pending->Drop();  // an older text waits no more
    }
    SetClipboardText(text);
    if (QGuiApplication::platformName() == QLatin1String("wayland") && window.isVisible() &&
        !window.isActiveWindow()) {
        // Owned by the window; it deletes itself once it has set the text or given up.
        std::make_unique<ClipboardOnActivation>(window, text).release();
    }
}

}  // namespace

bool TForm1::BusyForQuickCapture() const {
    // Any loop beyond the application's own is a wait, an overlay or a message box of a
    // handler still running; a recognition's button is off for the whole of it.
    return quickCaptureRunning_ || QThread::currentThread()->loopLevel() > 1 ||
           QApplication::activeModalWidget() != nullptr || !Button2.isEnabled();
}

void TForm1::StartQuickCapture(std::optional<int> kind) {
    if (BusyForQuickCapture()) {
        return;
    }
    const RunningFlag running(quickCaptureRunning_);
    const unsigned before = capturesTaken_;
    // On the screen, the window leaves it first as for 区域截图; hidden or minimised, there
    // is nothing to wait for.
    if (isVisible() && !isMinimized()) {
        CaptureWithWindowAway();
    } else {
        CaptureRegion();
    }
    if (capturesTaken_ == before) {
        return;  // Esc, a click, a refused screenshot: nothing to read
    }
    const int chosen = kind.value_or(ComboBox1.currentIndex());
    try {
        RecogniseAndCopy(chosen);
    } catch (const Abort&) {
        throw;  // the window is closing
    } catch (...) {
        const std::optional<std::string> text = ErrorReportText(std::current_exception());
        if (text) {
            Tell(*this, NoticeForFailure(settings::ProductName, *text));
        }
    }
}

void TForm1::RecogniseAndCopy(int kind) {
    Memo1.clear();
    const bool local =
        UsesBuiltInEngine(Edit_Token.text().toStdString(), Edit_AppID.text().toStdString());
    if (!local && Edit_Token.text().isEmpty()) {
        const TokenReply reply = RequestWindowToken();
        if (reply.end != TokenReply::End::Received) {
            Tell(*this, NoticeForFailure(settings::ProductName, reply.message));
            return;
        }
    }
    QuickCaptureTokenHolder holder(*this, [this] { return RequestWindowToken(); });
    const RecognitionOutcome outcome = RecognisePreview(kind, local, holder);
    if (outcome.pictureTooLarge) {
        Tell(*this, NoticeForFailure(settings::ProductName, PictureTooLargeMessage));
        return;
    }
    // The result box shows the lines as 开始识别 leaves them, a refusal's reply included.
    ShowRecognisedLines(outcome.lines, local);
    if (outcome.serviceRefused) {
        Tell(*this,
             NoticeForFailure(settings::ProductName, NoticeForLines(outcome.lines).clipboardText));
        return;
    }
    const QuickCaptureNotice notice = NoticeForLines(outcome.lines);
    if (!notice.clipboardText.empty()) {
        PutOnClipboard(*this, Utf8(notice.clipboardText));
    }
    Tell(*this, notice);
}

}  // namespace glyphwell
