#pragma once
// Window designs are given in twips (1/1440 inch). At 96 dpi 15 twips make one pixel; on other
// screens the logical dpi scales that.

#include <QColor>
#include <functional>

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
// Has the window fit its outer size (fitOuterSize) every time it is shown, before its own show
// handling runs; resized, when given, is called after a fit that changed the size.
void fitOuterSizeWhenShown(QWidget* window, double widthTwips, double heightTwips,
                           std::function<void()> resized = {});

// Colours are packed 0x00BBGGRR.
QColor colorFromPacked(qint32 packed);
qint32 packedFromColor(const QColor& color);

}  // namespace platform
