#pragma once

#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QEvent;

namespace glyphwell {

// While it lives, the user's input to the program's windows (mouse, keys, wheel, touch,
// pen) is held back, and handed on in its order when it ends, as a window that is busy
// with a synchronous call takes its input afterwards. Everything else goes through: the
// painting, the timers, and a request from the window manager to close a window, which
// Qt itself would hold back with the input (QEventLoop::ExcludeUserInputEvents).
class HeldInput : public QObject {
public:
    HeldInput();
    ~HeldInput() override;
    HeldInput(const HeldInput&) = delete;
    HeldInput& operator=(const HeldInput&) = delete;

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> held_;
};

}  // namespace glyphwell
