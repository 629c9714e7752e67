/*
 * Keeps one screen picture in two forms, plain and darkened, and paints the overlay by copying
 * from them. SetScreen fills both, from Prepare's grab or from a picture given at construction,
 * and has to run before Paint or Capture has a picture to work with. Paint works in layers, each
 * over the last: darkened picture, plain pixels inside the selection, white frame.
 */
#include "capture/FrozenBackdrop.h"

#include <QPainter>
#include <array>
#include <utility>

#include "capture/CaptureBitmap.h"
#include "capture/ScreenGrab.h"
#include "capture/SelectionFrame.h"

namespace glyphwell {

QImage VeiledImage(const QImage& picture, int alpha) {
    std::array<QRgb, 256> scaled{};
    for (std::size_t value = 0; value < scaled.size(); ++value) {
        // Adding 127 rounds to the nearest value: with alpha 150, 4 becomes (4 × 105 + 127) / 255
        // = 2, where plain division gives 1. Alpha has to lie in 0 to 255, or the unsigned factor
        // wraps.
        scaled[value] =
            static_cast<QRgb>((value * static_cast<std::size_t>(255 - alpha) + 127) / 255);
    }
    // Read from the source and written to a new image: a converted image that shares the
    // caller's pixels would be copied whole at the first write, only to be overwritten.
    const QImage source = picture.convertToFormat(QImage::Format_RGB32);
    QImage veiled(source.size(), QImage::Format_RGB32);
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(veiled.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const QRgb pixel = in[x];
            out[x] = 0xFF000000U | scaled[qRed(pixel)] << 16 | scaled[qGreen(pixel)] << 8 |
                     scaled[qBlue(pixel)];
        }
    }
    return veiled;
}

FrozenBackdrop::FrozenBackdrop(PreviewBitmap picture) : given_(true) {
    const PixelRect area{0, 0, picture.width, picture.height};
    SetScreen(std::move(picture), area);
}

void FrozenBackdrop::Prepare(QWidget&, const PixelRect& area) {
    if (!given_) {
        SetScreen(GrabScreen(area), area);
    }
}

void FrozenBackdrop::SetScreen(PreviewBitmap picture, const PixelRect& area) {
    area_ = area;
    // Stored before the view below is made, since that view points into screen_.pixels and owns
    // nothing.
    screen_ = std::move(picture);
    // RGB32 reads B,G,R,X bytes, the capture's own layout: a view, not a copy.
    screenImage_ = screen_.IsEmpty()
                       ? QImage()
                       : QImage(screen_.pixels.data(), screen_.width, screen_.height,
                                static_cast<qsizetype>(screen_.Stride()), QImage::Format_RGB32);
    veiled_ = VeiledImage(screenImage_, VeilAlpha);
}

QRegion FrozenBackdrop::ChangedArea(const std::optional<PixelRect>& before,
                                    const std::optional<PixelRect>& after) const {
    return ChangedSelectionArea(before, after);
}

void FrozenBackdrop::Paint(QPainter& painter, const QRegion& area,
                           const std::optional<PixelRect>& selection) const {
    const QRegion covered = area & veiled_.rect();
    for (const QRect& part : covered) {
        painter.drawImage(part.topLeft(), veiled_, part);
    }
    // Whatever the picture does not reach is painted black; with an empty picture that is the
    // whole area.
    const QRegion uncovered = area - veiled_.rect();
    for (const QRect& part : uncovered) {
        painter.fillRect(part, Qt::black);
    }
    if (!selection) {
        return;
    }
    for (const QRect& part : covered& SelectionInside(*selection)) {
        painter.drawImage(part.topLeft(), screenImage_, part);
    }
    // Clipped to area, not covered, so the frame also shows beyond the picture's edge.
    for (const QRect& part : area& SelectionFrame(*selection)) {
        painter.fillRect(part, Qt::white);
    }
}

PreviewBitmap FrozenBackdrop::Capture(const PixelRect& rect) const {
    return CopyOnWhite(screen_, area_, rect);
}

}  // namespace glyphwell
