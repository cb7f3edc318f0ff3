#pragma once
// Window designs are given in twips (1/1440 inch). At 96 dpi 15 twips make one pixel; on other
// screens the logical dpi scales that.

#include <QColor>

class QWidget;

namespace platform {

// Pixels for a number of twips on the primary screen.
int twipsToPixels(double twips);
// Twips for a number of pixels on the primary screen.
double pixelsToTwips(int pixels);
// Pixels per 15 twips on the primary screen (1.0 at 96 dpi).
double pixelScale();

// Places a control at a design position given in twips.
void placeTwips(QWidget* control, double left, double top, double width, double height);
// Gives a window the outer size (frame and title bar included) of a design in twips. The frame
// is known only once the window is shown, so windows call this when they are shown. True when
// the size changed.
bool fitOuterSize(QWidget* window, double widthTwips, double heightTwips);

// Colours are packed 0x00BBGGRR.
QColor colorFromPacked(qint32 packed);
qint32 packedFromColor(const QColor& color);

}  // namespace platform
