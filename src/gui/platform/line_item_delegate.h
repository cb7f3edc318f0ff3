#pragma once
// For the lists whose every item is one line of plain text (the headers index, the all-notes
// list): paints an item as the style's own item delegate does, shaping its text once. The
// style's general item layout measures the text again for each rectangle it places (check box,
// icon, text, focus frame), then for the elision, then to draw it; on a list of a few dozen
// visible lines that is most of the window's first paint. An item that holds more than one line
// of plain text, an icon or a check box is left to the style.

#include <QStyledItemDelegate>

namespace platform {

class LineItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace platform
