#pragma once
// The program's widget style: Fusion, with the few metrics the twip designs depend on. A
// frame's title sits in its top line, so that the controls placed in the frame by the design
// lie below the title and inside the box; radio buttons and check boxes keep a small indicator
// and spacing, so that their captions fit the design's widths. The standard icons are made when
// they are first drawn, not when a control asks for them (see standardIcon).

#include <QProxyStyle>

namespace platform {

class ProgramStyle : public QProxyStyle {
    Q_OBJECT
public:
    ProgramStyle();

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                         const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace platform
