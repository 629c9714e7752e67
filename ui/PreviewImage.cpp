#include "PreviewImage.h"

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

void PreviewImage::mousePressEvent(QMouseEvent* event) {
    if (onMouseDown) {
        onMouseDown(event->position().toPoint().x(), event->position().toPoint().y());
    }
}

void PreviewImage::mouseMoveEvent(QMouseEvent* event) {
    if (onMouseMove) {
        onMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
    }
}

void PreviewImage::mouseReleaseEvent(QMouseEvent* event) {
    if (onMouseUp) {
        onMouseUp(event->position().toPoint().x(), event->position().toPoint().y());
    }
}

}  // namespace glyphwell
