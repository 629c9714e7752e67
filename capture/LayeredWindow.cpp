#include "capture/LayeredWindow.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <cmath>
#include <functional>
#include <utility>

#include "capture/EscapeKey.h"
#include "capture/MonitorGeometry.h"
#include "capture/MonitorList.h"
#include "capture/OverlayWindow.h"
#include "capture/SelectionFrame.h"
#include "capture/SelectionLogic.h"
#include "common/HandlerBoundary.h"

namespace glyphwell {
namespace {

constexpr QChar EscapeCharacter{27};

// Widget coordinates are device-independent; the overlay's own are physical pixels.
// With a ratio of 1 (the usual case on X11) both maps are the identity.
QRect ScaledOutward(const QRect& rect, qreal factor) {
    const auto left = static_cast<int>(std::floor(rect.left() * factor));
    const auto top = static_cast<int>(std::floor(rect.top() * factor));
    const auto right = static_cast<int>(std::ceil((rect.right() + 1) * factor));
    const auto bottom = static_cast<int>(std::ceil((rect.bottom() + 1) * factor));
    return {left, top, right - left, bottom - top};
}

QRegion ScaledOutward(const QRegion& region, qreal factor) {
    if (factor == 1.0) {
        return region;
    }
    QRegion scaled;
    for (const QRect& rect : region) {
        scaled += ScaledOutward(rect, factor);
    }
    return scaled;
}

}  // namespace

TfrmLayered::TfrmLayered(SelectionStart& selection, QWidget* parent)
    : TfrmLayered(selection, parent, MakeOverlayBackdrop()) {}

TfrmLayered::TfrmLayered(SelectionStart& selection, QWidget* parent,
                         std::unique_ptr<OverlayBackdrop> backdrop)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      selection_(selection),
      backdrop_(std::move(backdrop)) {
    setWindowTitle(QStringLiteral("LayeredWindow"));
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    // The backdrop paints every pixel; nothing else may (the application's style sheet
    // included).
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    // Moves without a button are needed too: a selection left on by an Esc during a drag
    // follows the pointer on the next overlay.
    setMouseTracking(true);
    FormCreate();
}

TfrmLayered::~TfrmLayered() = default;

void TfrmLayered::FormCreate() {
    // The overlay is a tool window (Qt::Tool): on Windows it gets no taskbar button; on X11
    // ShowModal takes it from the window manager (OverlayWindow.h), on Wayland it is a
    // window of its screen. The main window is hidden while an overlay is shown
    // (Unit1Capture.cpp), and its taskbar entry with it.
    const MonitorLayout layout = CurrentMonitorLayout();  // one read serves both sums
    area_ = {0, 0, TotalMonitorWidth(layout.primary, layout.monitors),
             MaxMonitorHeight(layout.primary, layout.monitors)};
    const qreal ratio = devicePixelRatioF();
    // Set explicitly: no window manager places the overlay, and it may be wider than any
    // one screen.
    setGeometry(ScaledOutward(ToQRect(area_), 1.0 / ratio));
}

int TfrmLayered::ShowModal() {
    backdrop_->Prepare(*this, area_);
    shownSelection_.reset();
    BypassWindowManager(*this);
    // Shown before the modal loop starts, so that the keyboard is taken once it is on the
    // screen; exec() then finds it shown, and modal already.
    setWindowModality(Qt::ApplicationModal);
    show();
    TakeKeyboard(*this);
    return exec();
}

void TfrmLayered::Handle(const std::function<void()>& handler) {
    if (!onError) {
        handler();
        return;
    }
    const ReportingFailures guarded(std::cref(onError), std::cref(handler));
    guarded();
}

void TfrmLayered::CoverScreen(QScreen& screen) {
    const QRect geometry = screen.geometry();
    const qreal ratio = screen.devicePixelRatio();
    area_ = {0, 0, static_cast<std::int32_t>(std::lround(geometry.width() * ratio)),
             static_cast<std::int32_t>(std::lround(geometry.height() * ratio))};
    setScreen(&screen);
    setGeometry(geometry);
    ownKeyboardState_ = true;
}

void TfrmLayered::ShowOnScreen() {
    backdrop_->Prepare(*this, area_);
    shownSelection_.reset();
    showFullScreen();
}

void TfrmLayered::Close() {
    releaseKeyboard();  // when TakeKeyboard grabbed it; no harm otherwise
    reject();
}

void TfrmLayered::FormKeyPress(QChar key) {
    if (key == EscapeCharacter) {
        Close();  // the selection is left as it is
    }
}

void TfrmLayered::FormMouseDown(std::int32_t x, std::int32_t y) {
    StartSelection(selection_, x, y);
}

void TfrmLayered::FormMouseMove(std::int32_t x, std::int32_t y) {
    if (const std::optional<PixelRect> selection = SelectionForMove(selection_, x, y)) {
        ShowSelection(selection);
    }
}

void TfrmLayered::FormMouseUp(std::int32_t x, std::int32_t y) {
    const bool escapeHeld = ownKeyboardState_ ? escapeDown_ : IsEscapeKeyDown();
    const ReleaseDecision decision = DecideRelease(selection_, x, y, escapeHeld);
    switch (decision.action) {
        case ReleaseAction::Close:
            break;
        case ReleaseAction::EscapeMessage:
            if (onMessage) {
                onMessage(QStringLiteral("esc"));
            }
            break;
        case ReleaseAction::Capture: {
            // An error leaves here: the overlay stays open with the selection ended, and
            // the preview keeps its picture.
            PreviewBitmap picture = backdrop_->Capture(decision.rect);
            if (onCapture) {
                onCapture(std::move(picture));
            }
            break;
        }
    }
    Close();
}

void TfrmLayered::ShowSelection(const std::optional<PixelRect>& selection) {
    const QRegion changed = backdrop_->ChangedArea(shownSelection_, selection);
    shownSelection_ = selection;
    repaint(ScaledOutward(changed, 1.0 / devicePixelRatioF()));
}

QPoint TfrmLayered::PhysicalPoint(const QPointF& position) const {
    const qreal ratio = devicePixelRatioF();
    return {static_cast<int>(std::floor(position.x() * ratio)),
            static_cast<int>(std::floor(position.y() * ratio))};
}

void TfrmLayered::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        escapeDown_ = true;
    }
    const QString text = event->text();
    if (!text.isEmpty()) {
        Handle([&] { FormKeyPress(text.front()); });
    } else if (event->key() == Qt::Key_Escape) {
        Handle([&] { FormKeyPress(EscapeCharacter); });
    }
}

void TfrmLayered::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat()) {
        escapeDown_ = false;
    }
}

void TfrmLayered::mousePressEvent(QMouseEvent* event) {
    const QPoint point = PhysicalPoint(event->position());
    Handle([&] { FormMouseDown(point.x(), point.y()); });
}

void TfrmLayered::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
}

void TfrmLayered::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = PhysicalPoint(event->position());
    Handle([&] { FormMouseMove(point.x(), point.y()); });
}

void TfrmLayered::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint point = PhysicalPoint(event->position());
    Handle([&] { FormMouseUp(point.x(), point.y()); });
}

void TfrmLayered::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    const qreal ratio = devicePixelRatioF();
    painter.scale(1.0 / ratio, 1.0 / ratio);
    backdrop_->Paint(painter, ScaledOutward(event->region(), ratio), shownSelection_);
}

}  // namespace glyphwell
