#pragma once

#include <QImage>
#include <QString>
#include <functional>

#include "imaging/PreviewBitmap.h"

namespace glyphwell {

// The region capture over a picture of the whole desktop taken beforehand (a Wayland
// desktop's, where no window may span screens): one overlay per screen, frameless and full
// screen on it, each showing its own part of the picture in the screen's own pixels. The
// selection follows the press on whichever screen it starts; the first overlay to close
// (release, Esc) closes them all. `desktop` is the portal's picture of the whole layout.
void RunScreenOverlays(const QImage& desktop, const std::function<void(PreviewBitmap)>& onCapture,
                       const std::function<void(const QString&)>& onMessage);

}  // namespace glyphwell
