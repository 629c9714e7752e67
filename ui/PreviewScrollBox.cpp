#include "ui/PreviewScrollBox.h"

#include <QEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace glyphwell {

PreviewScrollBox::PreviewScrollBox(QWidget* parent) : QAbstractScrollArea(parent) {
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    horizontalScrollBar()->setSingleStep(LinePixels);
    verticalScrollBar()->setSingleStep(LinePixels);
    // A scroll bar would otherwise scroll itself by several lines per notch. (Qt's scroll
    // area already watches its bars; installing again is harmless and states the intent.)
    horizontalScrollBar()->installEventFilter(this);
    verticalScrollBar()->installEventFilter(this);
}

void PreviewScrollBox::SetContent(QWidget* content) {
    if (content_ != nullptr) {
        content_->removeEventFilter(this);
    }
    content_ = content;
    content_->setParent(viewport());
    content_->installEventFilter(this);  // its moves and size changes reshape the range
    content_->show();
    UpdateRange();
}

int PreviewScrollBox::MaxPosition(int position, int offset, int size, int client) {
    return std::max(0, position + offset + size - client);
}

void PreviewScrollBox::UpdateRange() {
    if (content_ == nullptr) {
        return;
    }
    // Narrowing a range clamps its position, which moves the content back into view.
    horizontalScrollBar()->setRange(
        0, MaxPosition(HorzPosition(), content_->x(), content_->width(), viewport()->width()));
    verticalScrollBar()->setRange(
        0, MaxPosition(VertPosition(), content_->y(), content_->height(), viewport()->height()));
    horizontalScrollBar()->setPageStep(std::max(1, viewport()->width()));
    verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
}

int PreviewScrollBox::HorzPosition() const {
    return horizontalScrollBar()->value();
}
int PreviewScrollBox::VertPosition() const {
    return verticalScrollBar()->value();
}

void PreviewScrollBox::SetHorzPositionKeepingContent(int position) {
    const QScopedValueRollback keep(keepContent_, true);
    if (content_ != nullptr) {
        horizontalScrollBar()->setMaximum(
            MaxPosition(position, content_->x(), content_->width(), viewport()->width()));
    }
    horizontalScrollBar()->setValue(position);
}

void PreviewScrollBox::SetVertPositionKeepingContent(int position) {
    const QScopedValueRollback keep(keepContent_, true);
    if (content_ != nullptr) {
        verticalScrollBar()->setMaximum(
            MaxPosition(position, content_->y(), content_->height(), viewport()->height()));
    }
    verticalScrollBar()->setValue(position);
}

void PreviewScrollBox::ScrollLines(int lines) {
    // QScrollBar::setValue clamps to the range, as a line step at either end does.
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

bool PreviewScrollBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == content_ && content_ != nullptr &&
        (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        UpdateRange();
    } else if (event->type() == QEvent::Wheel &&
               (watched == horizontalScrollBar() || watched == verticalScrollBar())) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

void PreviewScrollBox::wheelEvent(QWheelEvent* event) {
    // Only the handlers react to the wheel: the box itself does not scroll by it. Finer
    // wheels deliver parts of a notch; they add up until a whole notch is reached.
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
