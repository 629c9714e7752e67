#pragma once

#include <QStyledItemDelegate>

namespace glyphwell {

// Draws each recognition kind as its plain text 2 pixels from the left in rows 16 high,
// the item under the mouse highlighted.
class KindItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int RowHeight = 16;
    static constexpr int TextIndent = 2;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};

}  // namespace glyphwell
