/*
 * Takes one picture of the whole desktop, cuts it into an overlay for each screen and runs them
 * together as one selection. The constructor does the slow work and leaves either overlays or a
 * refusal text behind; Run acts on whichever it finds.
 */
#include "capture/DesktopCapture.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <optional>
#include <utility>

#include "capture/DesktopLayout.h"
#include "capture/DesktopScreenshot.h"
#include "capture/FrozenBackdrop.h"
#include "capture/LayeredWindow.h"
#include "capture/PointerCurtain.h"
#include "capture/QtImageBridge.h"

namespace glyphwell {
namespace {

// The far edges are left + width, since QRect::right() is one less: a screen 1920 wide at 1920
// spans 1920 to 3840 and meets its neighbour without a gap.
ScreenPlacement PlacementOf(const QScreen& screen) {
    const QRect geometry = screen.geometry();
    return {{geometry.left(), geometry.top(), geometry.left() + geometry.width(),
             geometry.top() + geometry.height()},
            screen.devicePixelRatio()};
}

}  // namespace

DesktopCapture::DesktopCapture(SelectionStart& selection,
                               const std::function<void(TfrmLayered&)>& wire,
                               std::function<void(const QString&)> onRefusal)
    : onRefusal_(std::move(onRefusal)) {
    QImage desktop;
    try {
        // Shown before the request: the portal takes its picture when asked.
        std::optional<PointerCurtain> curtain;
        if (PortalShotShowsPointer()) {
            curtain.emplace();
        }
        // The curtain ends with this block, also when Take throws, so it is gone before any
        // overlay is made.
        desktop = DesktopScreenshot().Take();
    } catch (const ScreenshotRefused& refusal) {
        refusal_ = QString::fromUtf8(refusal.what());
        return;
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Same order as `screens`: the loop below uses one index for both.
    std::vector<ScreenPlacement> layout;
    for (const QScreen* screen : screens) {
        layout.push_back(PlacementOf(*screen));
    }
    const PreviewBitmap picture = FromQImage(desktop);
    desktop = QImage();  // the picture's memory goes before each screen's is taken
    for (qsizetype index = 0; index < screens.size(); ++index) {
        auto overlay = std::make_unique<TfrmLayered>(
            selection, nullptr,
            std::make_unique<FrozenBackdrop>(
                ScreenPixels(picture, layout, layout[static_cast<std::size_t>(index)])));
        wire(*overlay);
        overlay->CoverScreen(*screens[index]);
        overlays_.push_back(std::move(overlay));
    }
}

// Defaulted here because the header only declares TfrmLayered, and deleting the overlays needs the
// whole type.
DesktopCapture::~DesktopCapture() = default;
DesktopCapture::DesktopCapture(DesktopCapture&&) noexcept = default;
DesktopCapture& DesktopCapture::operator=(DesktopCapture&&) noexcept = default;

void DesktopCapture::Run() {
    if (refusal_) {
        if (onRefusal_) {
            onRefusal_(*refusal_);
        }
        return;
    }
    if (overlays_.empty()) {
        return;
    }
    QEventLoop loop;
    for (const auto& overlay : overlays_) {
        // Connected before any overlay is shown, so that no close is missed; whichever finishes
        // first ends the loop for all.
        QObject::connect(overlay.get(), &QDialog::finished, &loop, &QEventLoop::quit);
    }
    for (const auto& overlay : overlays_) {
        overlay->ShowOnScreen();
    }
    loop.exec();
    for (const auto& overlay : overlays_) {
        overlay->hide();
    }
}

}  // namespace glyphwell
