#include "gui/platform/line_item_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QtMath>

#include <limits>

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
    // Fractional, as the style's text layout measures and places the line. The line is shaped
    // once, here, and drawn from that shaping below, unless it has to be elided.
    const QFontMetricsF metrics(opt.font);
    QTextLayout layout(opt.text, opt.font, painter->device());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(std::numeric_limits<qreal>::max() / 4);
    layout.endLayout();
    const qreal textWidth = line.naturalTextWidth();

    // Where the style places the text: the whole item, or, when the selection is not drawn across
    // the item, a box of the text's own size, margins included, set in the item as aligned.
    QRect textRect = opt.rect;
    if (!opt.showDecorationSelected) {
        const QSize size(qCeil(textWidth) + 2 * margin, qCeil(metrics.height()));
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
    painter->setFont(opt.font);
    const qreal top = lineRect.top() + (lineRect.height() - metrics.height()) / 2.0;
    if (textWidth > lineRect.width()) {
        painter->drawText(QPointF(lineRect.left(), top + metrics.ascent()),
                          opt.fontMetrics.elidedText(opt.text, opt.textElideMode, lineRect.width()));
    } else {
        line.setPosition(QPointF(0, 0));
        line.draw(painter, QPointF(lineRect.left(), top + metrics.ascent() - line.ascent()));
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
