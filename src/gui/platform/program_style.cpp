#include "gui/platform/program_style.h"

#include "gui/platform/units.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>
#include <qdrawutil.h>

#include <cmath>
#include <optional>

namespace platform {

namespace {

// Pixels at 96 dots per inch, scaled by the logical dpi as the twips of the designs are.
int scaled(int pixels)
{
    return qRound(pixels * pixelScale());
}

bool plainGroupBox(const QStyleOptionComplex* option)
{
    const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
    return box && !(box->subControls & QStyle::SC_GroupBoxCheckBox);
}

// A standard icon of the base style, made the first time it is drawn or measured. Fusion reads its
// standard icons from image files, and the first image read loads every image format plugin of
// the Qt installation; the main window's menu bar asks for its extension button's icon when it is
// made, though the button is shown only when the menus do not fit.
class DeferredIcon : public QIconEngine {
public:
    DeferredIcon(const QStyle* style, QStyle::StandardPixmap which, const QStyleOption* option,
                 const QWidget* widget)
        : m_style(style), m_which(which), m_widget(widget)
    {
        if (option)
            m_option = *option;
    }
    DeferredIcon(const DeferredIcon& other) = default;

    // The icon that is wrapped answers for itself: sizes come here in device pixels, already
    // multiplied by the screen's scale, which is what the wrapped icon takes at a scale of 1.
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal) override
    {
        return pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        return pixmap(size, mode, state).size();
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    bool isNull() override { return icon().isNull(); }
    QString key() const override { return QStringLiteral("velathra-deferred"); }
    QIconEngine* clone() const override { return new DeferredIcon(*this); }

private:
    const QIcon& icon()
    {
        if (!m_icon) {
            // The widget may be gone by then; the icon does not depend on it.
            const QStyle* style = m_style ? m_style.data() : QApplication::style();
            m_icon = style->standardIcon(m_which, m_option ? &*m_option : nullptr, m_widget.data());
        }
        return *m_icon;
    }

    QPointer<const QStyle> m_style;
    QStyle::StandardPixmap m_which;
    std::optional<QStyleOption> m_option;
    QPointer<const QWidget> m_widget;
    std::optional<QIcon> m_icon;
};

// The etched frame of a group box: what qDrawShadeRect draws for a sunken rectangle one line wide
// with no middle line, pixel for pixel, as eight filled strips. qDrawShadeRect draws it with a pen,
// which the raster engine strokes as a path; on the reading area's box, nearly as large as the
// window, that took longer than the rest of the box. Where the strips cannot be sure to give the
// same pixels (a scaled or smoothed painter, a box too small for the lines to stay apart), the
// pen draws it as before.
void drawEtchedFrame(QPainter* painter, const QRect& frame, const QPalette& palette)
{
    const QTransform& transform = painter->transform();
    const bool wholePixels = transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx())
                             && transform.dy() == std::floor(transform.dy());
    if (frame.width() < 5 || frame.height() < 5 || !wholePixels || painter->testRenderHint(QPainter::Antialiasing)
        || painter->device()->devicePixelRatio() != 1) {
        qDrawShadeRect(painter, frame, palette, true, 1, 0);
        return;
    }
    const int x1 = frame.left();
    const int y1 = frame.top();
    const int x2 = frame.right();
    const int y2 = frame.bottom();
    const QColor dark = palette.dark().color();
    const QColor light = palette.light().color();
    // The dark rectangle, one pixel in from the right and the bottom; each pixel is filled once,
    // so that a translucent colour comes out as the pen gives it.
    painter->fillRect(QRect(QPoint(x1, y1), QPoint(x2 - 1, y1)), dark);
    painter->fillRect(QRect(QPoint(x1, y2 - 1), QPoint(x2 - 1, y2 - 1)), dark);
    painter->fillRect(QRect(QPoint(x1, y1 + 1), QPoint(x1, y2 - 2)), dark);
    painter->fillRect(QRect(QPoint(x2 - 1, y1 + 1), QPoint(x2 - 1, y2 - 2)), dark);
    // The light lines inside it at the top and the left, and outside it at the bottom and the right.
    painter->fillRect(QRect(QPoint(x1 + 1, y1 + 1), QPoint(x2 - 2, y1 + 1)), light);
    painter->fillRect(QRect(QPoint(x1 + 1, y1 + 2), QPoint(x1 + 1, y2 - 2)), light);
    painter->fillRect(QRect(QPoint(x1, y2), QPoint(x2, y2)), light);
    painter->fillRect(QRect(QPoint(x2, y1), QPoint(x2, y2 - 1)), light);
}

}  // namespace

ProgramStyle::ProgramStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    setObjectName(QStringLiteral("velathra"));
}

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    switch (standardIcon) {
    case SP_ToolBarHorizontalExtensionButton:
    case SP_ToolBarVerticalExtensionButton:
        return QIcon(new DeferredIcon(baseStyle(), standardIcon, option, widget));
    default:
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    }
}

int ProgramStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const
{
    switch (metric) {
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
    const QRect label = subControlRect(CC_GroupBox, box, SC_GroupBoxLabel, widget);
    if (box->subControls & SC_GroupBoxFrame) {
        const QRect frame = subControlRect(CC_GroupBox, box, SC_GroupBoxFrame, widget);
        painter->save();
        // The line is broken where the title stands in it.
        QRegion region(box->rect);
        if (!label.isEmpty())
            region -= label;
        painter->setClipRegion(region);
        if (!(box->features & QStyleOptionFrame::Flat))
            drawEtchedFrame(painter, frame, box->palette);
        else
            qDrawShadeLine(painter, frame.topLeft(), frame.topRight(), box->palette, true, 1, 0);
        painter->restore();
    }
    if ((box->subControls & SC_GroupBoxLabel) && !label.isEmpty()) {
        int alignment = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextShowMnemonic;
        if (!styleHint(SH_UnderlineShortcut, option, widget))
            alignment |= Qt::TextHideMnemonic;
        painter->save();
        painter->setClipRect(label);
        drawItemText(painter, label, alignment, box->palette, box->state & State_Enabled, box->text,
                     QPalette::WindowText);
        painter->restore();
    }
}

}  // namespace platform
