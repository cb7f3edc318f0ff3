#pragma once
// Window designs are given in twips (1/1440 inch). At 96 dpi 15 twips make one pixel; on other
// screens the logical dpi scales that.

#include <QColor>

namespace platform {

// Pixels for a number of twips on the primary screen.
int twipsToPixels(double twips);
// Twips for a number of pixels on the primary screen.
double pixelsToTwips(int pixels);
// Pixels per 15 twips on the primary screen (1.0 at 96 dpi).
double pixelScale();

// Colours are packed 0x00BBGGRR.
QColor colorFromPacked(qint32 packed);
qint32 packedFromColor(const QColor& color);

}  // namespace platform
