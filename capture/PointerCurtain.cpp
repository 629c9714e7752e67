#include "capture/PointerCurtain.h"

#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <chrono>

#include "capture/DesktopMessages.h"

namespace glyphwell {
namespace {

// The compositor sends the pointer's entry as soon as it maps the window under it; this
// bound only ends the wait on a session without a pointer.
constexpr std::chrono::milliseconds PointerCurtainPatience{1000};

// Ends the loop when the pointer enters the watched window.
class EntryWatch final : public QObject {
public:
    explicit EntryWatch(QEventLoop& loop) : loop_(loop) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Enter) {
            entered_ = true;
            loop_.quit();
        }
        return false;
    }

public:
    bool entered_ = false;

private:
    QEventLoop& loop_;
};

}  // namespace

PointerCurtain::PointerCurtain() {
    QEventLoop loop;
    EntryWatch watch(loop);
    for (QScreen* screen : QGuiApplication::screens()) {
        auto window = std::make_unique<QWidget>(
            nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        window->setAttribute(Qt::WA_TranslucentBackground);
        window->setAttribute(Qt::WA_NoSystemBackground);
        window->setAttribute(Qt::WA_ShowWithoutActivating);
        window->setCursor(Qt::BlankCursor);
        window->setScreen(screen);
        window->setGeometry(screen->geometry());
        window->installEventFilter(&watch);
        window->showFullScreen();
        windows_.push_back(std::move(window));
    }
    if (windows_.empty()) {
        return;
    }
    QTimer::singleShot(PointerCurtainPatience, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    for (const auto& window : windows_) {
        window->removeEventFilter(&watch);
    }
    // The blank cursor went out on the entry: the compositor has it when this answers.
    QGuiApplication::sync();
}

PointerCurtain::~PointerCurtain() {
    for (const auto& window : windows_) {
        window->hide();
    }
}

bool PortalShotShowsPointer() {
    return DesktopKindOf(qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString()) ==
           DesktopKind::Kde;
}

}  // namespace glyphwell
