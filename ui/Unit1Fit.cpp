#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
#include <QStyle>

#include "ui/Unit1.h"
#include "ui/Unit1Places.h"
#include "ui/WindowFit.h"

// The window within the screen: FitToScreen.
namespace glyphwell {
namespace {

// The preview keeps room for a few lines of a picture and its scroll bar.
constexpr int LeastPreviewHeight = 60;

}  // namespace

void TForm1::FitToScreen() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    // Before the window manager frames the window its frame is unknown: a title bar and a
    // border of the style's size stand in for it.
    int frame = frameGeometry().height() - height();
    if (frame <= 0) {
        frame = style()->pixelMetric(QStyle::PM_TitleBarHeight) +
                2 * style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
    }
    // The window's least size follows the groups' only once their layouts have run again,
    // and the page control (which keeps its own hint) has been told.
    const auto settleLayouts = [this] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        PageControl1.updateGeometry();
        layout()->activate();
    };
    GroupBox2.setFixedHeight(places::GroupBox2Height);
    settleLayouts();
    const int leastHeight = minimumSizeHint().height();
    const WindowHeights fitted =
        FitWindowHeights({places::GroupBox2Height, places::FormHeight}, leastHeight,
                         LeastPreviewHeight, {screen->availableGeometry().height(), frame});
    GroupBox2.setFixedHeight(fitted.preview);
    settleLayouts();
    if (fitted.window < height()) {
        resize(width(), fitted.window);
    }
}

}  // namespace glyphwell
