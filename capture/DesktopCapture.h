#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "capture/SelectionLogic.h"

namespace glyphwell {

class TfrmLayered;

// The region capture on a Wayland desktop, where no window may span screens and only the
// desktop portal can read the screen: one picture of the whole desktop, then one overlay
// per screen, frameless and full screen on it, each showing its own part of the picture in
// the screen's own pixels. The selection follows the press on whichever screen it starts;
// the first overlay to close (release, Esc) closes them all.
class DesktopCapture {
public:
    // Asks the portal for the picture and waits for it (DesktopScreenshot), then prepares
    // the overlays (cut and veiled) without showing them: each shares `selection` (which
    // outlives them) and gets its handlers from `wire`. A refusal is kept for Run.
    DesktopCapture(SelectionStart& selection, const std::function<void(TfrmLayered&)>& wire,
                   std::function<void(const QString&)> onRefusal);
    ~DesktopCapture();
    DesktopCapture(DesktopCapture&&) noexcept;
    DesktopCapture& operator=(DesktopCapture&&) noexcept;

    // Shows the overlays and runs until the first one closes; after a refusal, hands its
    // message to onRefusal instead (a plain message box; nothing is captured).
    void Run();

private:
    std::function<void(const QString&)> onRefusal_;
    std::optional<QString> refusal_;
    std::vector<std::unique_ptr<TfrmLayered>> overlays_;
};

}  // namespace glyphwell
