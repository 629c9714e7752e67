/*
 * Runs the capture on a desktop picture with one overlay per screen and blocks until one of them
 * finishes. The layout of all screens is collected first, because cutting out one screen's pixels
 * takes the whole layout. The overlays are then built and wired to a local event loop, and shown
 * only when all exist. Leaving the function destroys them, which takes the remaining ones off the
 * screen.
 */
#include "capture/ScreenOverlays.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <memory>
#include <vector>

#include "capture/DesktopLayout.h"
#include "capture/FrozenBackdrop.h"
#include "capture/LayeredWindow.h"
#include "capture/QtImageBridge.h"

namespace glyphwell {
namespace {

ScreenPlacement PlacementOf(const QScreen& screen) {
    const QRect geometry = screen.geometry();
    // Right and bottom are computed because QRect::right() is one less than left plus width, while
    // the rectangle here excludes its right edge.
    return {{geometry.left(), geometry.top(), geometry.left() + geometry.width(),
             geometry.top() + geometry.height()},
            screen.devicePixelRatio()};
}

}  // namespace

void RunScreenOverlays(const QImage& desktop, const std::function<void(PreviewBitmap)>& onCapture,
                       const std::function<void(const QString&)>& onMessage) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    std::vector<ScreenPlacement> layout;
    for (const QScreen* screen : screens) {
        layout.push_back(PlacementOf(*screen));
    }
    const PreviewBitmap picture = FromQImage(desktop);
    QEventLoop loop;
    std::vector<std::unique_ptr<TfrmLayered>> overlays;
    for (qsizetype index = 0; index < screens.size(); ++index) {
        auto overlay = std::make_unique<TfrmLayered>(
            nullptr, std::make_unique<FrozenBackdrop>(
                         ScreenPixels(picture, layout, layout[static_cast<std::size_t>(index)])));
        overlay->onCapture = onCapture;
        overlay->onMessage = onMessage;
        overlay->CoverScreen(*screens[index]);
        QObject::connect(overlay.get(), &QDialog::finished, &loop, &QEventLoop::quit);
        overlays.push_back(std::move(overlay));
    }
    for (const auto& overlay : overlays) {
        overlay->ShowOnScreen();
    }
    // Without screens there is no overlay to end the loop, so it must not start.
    if (!overlays.empty()) {
        loop.exec();
    }
}

}  // namespace glyphwell
