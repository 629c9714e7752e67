#include "ui/HeldInput.h"

#include <QCoreApplication>
#include <QEvent>

namespace glyphwell {
namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::NonClientAreaMouseButtonPress:
        case QEvent::NonClientAreaMouseButtonRelease:
        case QEvent::NonClientAreaMouseButtonDblClick:
        case QEvent::NonClientAreaMouseMove:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

}  // namespace

HeldInput::HeldInput() {
    QCoreApplication::instance()->installEventFilter(this);
}

HeldInput::~HeldInput() {
    QCoreApplication::instance()->removeEventFilter(this);
    for (auto& [target, event] : held_) {
        if (target) {
            // The event queue takes ownership of the posted event.
            QCoreApplication::postEvent(target, event.release());
        }
    }
}

bool HeldInput::eventFilter(QObject* target, QEvent* event) {
    // Input reaches a window first, which hands it to its widgets: held there, it is
    // handed on later through the same path.
    if (!target->isWindowType() || !IsUserInput(event->type())) {
        return false;
    }
    held_.emplace_back(target, std::unique_ptr<QEvent>(event->clone()));
    return true;
}

}  // namespace glyphwell
