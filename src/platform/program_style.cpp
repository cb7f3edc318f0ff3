/*
 * Lays its own measures over Qt's Fusion style: the size of check and radio marks, the gap before
 * their labels, and group boxes framed by an etched line with the title set into it. Group boxes
 * with a check box, and whatever else is not handled here, go to the base style. Drawing takes its
 * rectangles from subControlRect(), so that a change there moves the frame and the title together.
 */
#include "platform/program_style.h"

#include "platform/units.h"

#include <QPainter>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

namespace platform {

namespace {

// Pixels at 96 dots per inch, scaled by the logical dpi as the twips of the designs are.
int scaled(int pixels)
{
    // At a scale of 1.25, 13 pixels give 16.25 and so 16.
    return qRound(pixels * pixelScale());
}

// True for a group box without a check box, false for a null option or one of another type. The
// callers rely on this when they use the result of the same cast without testing it.
bool plainGroupBox(const QStyleOptionComplex* option)
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    return box && !(box->subControls & QStyle::SC_GroupBoxCheckBox);
}

}  // namespace

// QProxyStyle takes ownership of the Fusion style.
ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("velathra"));
}

int ProgramStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
    // One value for width and height keeps the marks square.
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
        return scaled(13);
    case PM_RadioButtonLabelSpacing:
    case PM_CheckBoxLabelSpacing:
        return scaled(4);
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int ProgramStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    // Holds for group boxes with a check box too, as plainGroupBox() is not asked here.
    if (hint == SH_GroupBox_TextLabelVerticalAlignment)
        return Qt::AlignVCenter;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

QRect ProgramStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                   SubControl subControl, const QWidget* widget) const
{
    if (control != CC_GroupBox || !plainGroupBox(option))
        return QProxyStyle::subControlRect(control, option, subControl, widget);

    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    // With a title 16 high and a line width of 1, the frame starts 8 down, halfway through the
    // title, and the contents start at 16, set in by 3 at the other sides. Without a title the
    // frame fills the box and the contents are set in by 3 all round.
    const QRect all = box->rect;
    const bool titled = !box->text.isEmpty();
    // The height the title is drawn in, leading and all.
    const int titleHeight =
        titled ? qMax(box->fontMetrics.height(), box->fontMetrics.size(Qt::TextShowMnemonic, box->text).height()) : 0;
    const int line = qMax(1, box->lineWidth) + 1;  // the etched line is two pixels wide
    switch (subControl) {
    case SC_GroupBoxFrame:
        return all.adjusted(0, titleHeight / 2, 0, 0);
    case SC_GroupBoxContents:
        return all.adjusted(line + 1, titled ? titleHeight : line + 1, -(line + 1), -(line + 1));
    case SC_GroupBoxLabel: {
        if (!titled)
            return QRect();
        const int indent = box->fontMetrics.averageCharWidth();
        const int pad = scaled(2);
        const QSize text = box->fontMetrics.size(Qt::TextShowMnemonic, box->text);
        // The title never reaches past the box; a longer one is drawn cut at its edge.
        const int width = qMin(text.width() + 2 * pad, all.width() - 2 * indent);
        // Mirrored for right-to-left layouts. In a very narrow box the width can fall below zero:
        // 10 wide with indents of 6 gives -2, which becomes 0, an empty label.
        return visualRect(box->direction, all, QRect(all.left() + indent, all.top(), qMax(0, width), titleHeight));
    }
    default:
        return QProxyStyle::subControlRect(control, option, subControl, widget);
    }
}

void ProgramStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                      QPainter* painter, const QWidget* widget) const
{
    if (control != CC_GroupBox || !plainGroupBox(option)) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    // Needed by both parts below: the frame leaves it out, the title is drawn in it.
    const QRect label = subControlRect(CC_GroupBox, box, SC_GroupBoxLabel, widget);
    if (box->subControls & SC_GroupBoxFrame) {
        const QRect frame = subControlRect(CC_GroupBox, box, SC_GroupBoxFrame, widget);
        painter->save();
        // The line is broken where the title stands in it.
        QRegion region(box->rect);
        // An empty label, from a missing title or a box too narrow, leaves the line whole.
        if (!label.isEmpty())
            region -= label;
        painter->setClipRegion(region);
        // Sunken with a width of 1 is a dark and a light line side by side, the two pixels
        // subControlRect() allows for. A flat box gets the top line alone.
        if (!(box->features & QStyleOptionFrame::Flat))
            qDrawShadeRect(painter, frame, box->palette, true, 1, 0);
        else
            qDrawShadeLine(painter, frame.topLeft(), frame.topRight(), box->palette, true, 1, 0);
        painter->restore();
    }
    if ((box->subControls & SC_GroupBoxLabel) && !label.isEmpty()) {
        int alignment = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic;
        // Both flags together still take the & out of the title but draw no underline.
        if (!styleHint(SH_UnderlineShortcut, option, widget))
            alignment |= Qt::TextHideMnemonic;
        painter->save();
        // Keeps a title wider than its label from running over the frame.
        painter->setClipRect(label);
        drawItemText(painter, label, alignment, box->palette, box->state & State_Enabled, box->text,
                     QPalette::WindowText);
        painter->restore();
    }
}

}  // namespace platform
