#include "ui/PreviewImage.h"

#include <QMouseEvent>
#include <QPainter>

namespace glyphwell {

PreviewImage::PreviewImage(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true);  // moves arrive with no button held, as the panning rules need
    resize(0, 0);
}

void PreviewImage::SetImage(QImage image) {
    image_ = std::move(image);
    resize(image_.size());
    update();
}

void PreviewImage::paintEvent(QPaintEvent* event) {
    if (image_.isNull()) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(event->rect().topLeft(), image_, event->rect());
}

bool PreviewImage::Receives(const QPoint& position) const {
    // visibleRegion() is the control clipped by the box's client area and anything on top.
    return holdsCapture_ || visibleRegion().contains(position);
}

void PreviewImage::mousePressEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    // While another button is down Qt routes every press here; a press elsewhere is not ours.
    if (!Receives(position)) {
        return;
    }
    if (event->button() == Qt::LeftButton) {
        holdsCapture_ = true;
    }
    if (onMouseDown) {
        onMouseDown(position.x(), position.y());
    }
}

void PreviewImage::mouseMoveEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    if (holdsCapture_ && !event->buttons().testFlag(Qt::LeftButton)) {
        holdsCapture_ = false;  // the release went elsewhere (another window took the pointer)
    }
    if (Receives(position) && onMouseMove) {
        onMouseMove(position.x(), position.y());
    }
}

void PreviewImage::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint position = event->position().toPoint();
    const bool ours = Receives(position);
    if (event->button() == Qt::LeftButton) {
        holdsCapture_ = false;  // the capture ends before the handler hears of the release
    }
    if (ours && onMouseUp) {
        onMouseUp(position.x(), position.y());
    }
}

}  // namespace glyphwell
