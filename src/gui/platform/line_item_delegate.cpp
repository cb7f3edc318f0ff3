#include "gui/platform/line_item_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>

namespace platform {

namespace {

bool oneLine(const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator || c == QLatin1Char('\t'))
            return false;
    }
    return true;
}

// The text of the layout as one line, never broken. The layout keeps the glyphs it shaped to
// measure the line, which drawing it would otherwise shape again.
QTextLine layOutLine(QTextLayout& layout, const QTextOption& option, int width)
{
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(width);
    layout.endLayout();
    return line;
}

}  // namespace

void LineItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QStyleOptionViewItem::ViewItemFeatures others =
        QStyleOptionViewItem::WrapText | QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    if ((opt.features & others) || !opt.icon.isNull() || opt.direction != Qt::LeftToRight
        || (opt.state & QStyle::State_Editing) || opt.text.isEmpty() || !oneLine(opt.text)
        || (opt.displayAlignment & Qt::AlignHorizontal_Mask & ~Qt::AlignLeft)
        || (opt.displayAlignment & Qt::AlignVertical_Mask & ~Qt::AlignVCenter)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* widget = opt.widget;
    const QStyle* style = widget ? widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    // The line as the style lays it out, once: its width, and its height with the fonts that
    // stand in for the characters the item's font lacks (an emoji, Japanese), which are often
    // taller than the item's own font.
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(opt.direction);
    QTextLayout layout(opt.text, opt.font);
    const QTextLine line = layOutLine(layout, textOption, opt.rect.width());
    const qreal textWidth = line.naturalTextWidth();
    // A line taller than the item: the style decides how much of it shows.
    const int lineHeight = qCeil(line.height());
    if (lineHeight > opt.rect.height()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // Where the style places the text: the whole item, or, when the selection is not drawn across
    // the item, a box of the text's own size, margins included, set in the item as aligned.
    QRect textRect = opt.rect;
    if (!opt.showDecorationSelected) {
        const QSize size(qCeil(textWidth) + 2 * margin, lineHeight);
        textRect = QStyle::alignedRect(opt.direction, opt.displayAlignment, size.boundedTo(opt.rect.size()), opt.rect);
    }

    painter->save();
    painter->setClipRect(opt.rect);
    // The background, the selection and the hover as the style draws them, over the text's box.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, widget);

    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    painter->setPen(
        opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    const QRect lineRect = textRect.adjusted(margin, 0, -margin, 0);
    // The line of the whole text is centred as the style centres it, each height halved in whole
    // pixels, and the text shown is drawn from the line's top: a text cut before its taller
    // characters sits higher in that line, as the style draws it.
    const QPointF position(lineRect.left(), lineRect.top() + lineRect.height() / 2 - lineHeight / 2);
    if (textWidth > lineRect.width()) {
        QTextLayout elided(opt.fontMetrics.elidedText(opt.text, opt.textElideMode, lineRect.width()), opt.font);
        layOutLine(elided, textOption, lineRect.width());
        elided.draw(painter, position);
    } else {
        layout.draw(painter, position);
    }

    if (opt.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(opt);
        focus.rect = textRect;
        focus.state |= QStyle::State_KeyboardFocusChange;
        focus.state |= QStyle::State_Item;
        const QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        focus.backgroundColor =
            opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::Highlight : QPalette::Window);
        style->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, widget);
    }
    painter->restore();
}

}  // namespace platform
