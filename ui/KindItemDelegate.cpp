/*
 * Paints list rows entirely by itself from the option's palette and font, taking only the row
 * width from the base class.
 */
#include "ui/KindItemDelegate.h"

#include <QPainter>

namespace glyphwell {

QSize KindItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), RowHeight};
}

// The base paint is not called, so icons, check marks and focus frames do not appear.
void KindItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    const bool highlighted = option.state & (QStyle::State_MouseOver | QStyle::State_Selected);
    const QPalette& palette = option.palette;
    // The fill must come before the text, which it would otherwise cover.
    painter->fillRect(option.rect, highlighted ? palette.highlight() : palette.base());
    painter->setPen(highlighted ? palette.highlightedText().color() : palette.text().color());
    painter->setFont(option.font);
    const QRect textRect = option.rect.adjusted(TextIndent, 0, 0, 0);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, index.data().toString());
}

}  // namespace glyphwell
