#include "PreviewScrollBox.h"

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace glyphwell {

PreviewScrollBox::PreviewScrollBox(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(LinePixels);
    verticalScrollBar()->setSingleStep(LinePixels);
}

void PreviewScrollBox::SetContent(QWidget* content) {
    content_ = content;
    content_->setParent(viewport());
    content_->show();
    UpdateRange();
}

void PreviewScrollBox::UpdateRange() {
    if (content_ == nullptr) {
        return;
    }
    const int horzExtent = HorzPosition() + content_->x() + content_->width();
    const int vertExtent = VertPosition() + content_->y() + content_->height();
    horizontalScrollBar()->setRange(0, std::max(0, horzExtent - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, vertExtent - viewport()->height()));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
}

int PreviewScrollBox::HorzPosition() const { return horizontalScrollBar()->value(); }
int PreviewScrollBox::VertPosition() const { return verticalScrollBar()->value(); }

void PreviewScrollBox::SetHorzPosition(int position) { horizontalScrollBar()->setValue(position); }
void PreviewScrollBox::SetVertPosition(int position) { verticalScrollBar()->setValue(position); }

void PreviewScrollBox::SetHorzPositionKeepingContent(int position) {
    keepContent_ = true;
    horizontalScrollBar()->setValue(position);
    keepContent_ = false;
}

void PreviewScrollBox::SetVertPositionKeepingContent(int position) {
    keepContent_ = true;
    verticalScrollBar()->setValue(position);
    keepContent_ = false;
}

void PreviewScrollBox::ScrollLines(int lines) {
    verticalScrollBar()->setValue(VertPosition() + lines * LinePixels);
}

void PreviewScrollBox::scrollContentsBy(int dx, int dy) {
    if (content_ != nullptr && !keepContent_) {
        content_->move(content_->x() + dx, content_->y() + dy);
    }
}

void PreviewScrollBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateRange();
}

bool PreviewScrollBox::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize) {
        UpdateRange();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void PreviewScrollBox::wheelEvent(QWheelEvent* event) {
    // Only the handlers react to the wheel: the box itself does not scroll by it.
    wheelRemainder_ += event->angleDelta().y();
    while (wheelRemainder_ >= 120) {
        wheelRemainder_ -= 120;
        if (onWheelUp) {
            onWheelUp();
        }
    }
    while (wheelRemainder_ <= -120) {
        wheelRemainder_ += 120;
        if (onWheelDown) {
            onWheelDown();
        }
    }
    event->accept();
}

}  // namespace glyphwell
