/*
 * Converts between twips and pixels, fits windows to an outer size and packs colours. Both twip
 * conversions go through pixelScale, which asks the primary screen at each call, so no scale is
 * cached. Fitting on show works through an event filter that calls fitOuterSize at each show event
 * of its window.
 */
#include "gui/platform/units.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace platform {

double pixelScale()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    // Falling back to 1.0 keeps the scale above zero, since pixelsToTwips divides by it.
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

int twipsToPixels(double twips)
{
    // Halves round away from zero: 330 twips are 22 pixels at 96 dpi, and 27.5, so 28, at 120 dpi.
    return static_cast<int>(std::lround(twips / 15.0 * pixelScale()));
}

double pixelsToTwips(int pixels)
{
    return pixels * 15.0 / pixelScale();
}

void placeTwips(QWidget* control, double left, double top, double width, double height)
{
    control->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

bool fitOuterSize(QWidget* window, double widthTwips, double heightTwips)
{
    const QSize frame = window->frameGeometry().size() - window->geometry().size();
    const QSize inner = QSize(twipsToPixels(widthTwips), twipsToPixels(heightTwips)) - frame;
    if (inner == window->size())
        return false;
    window->resize(inner);
    return true;
}

QColor colorFromPacked(qint32 packed)
{
    const quint32 v = static_cast<quint32>(packed);
    // Red is the lowest byte: 0x00FF8000 gives red 0, green 128, blue 255. The top byte is
    // ignored.
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 packedFromColor(const QColor& color)
{
    return qint32(quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16));
}

namespace {

// Window sizes are outer sizes; the frame is known only once the window is up.
class OuterSizeOnShow : public QObject {
public:
    OuterSizeOnShow(QWidget* window, double widthTwips, double heightTwips, std::function<void()> resized)
        : QObject(window), m_width(widthTwips), m_height(heightTwips), m_resized(std::move(resized))
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            if (fitOuterSize(static_cast<QWidget*>(watched), m_width, m_height) && m_resized)
                m_resized();
        }
        // False lets the event go on to the window, whose own show handling then finds the fitted
        // size.
        return false;
    }

private:
    double m_width;
    double m_height;
    std::function<void()> m_resized;
};

}  // namespace

void fitOuterSizeWhenShown(QWidget* window, double widthTwips, double heightTwips, std::function<void()> resized)
{
    // The window is the filter's parent and deletes it.
    new OuterSizeOnShow(window, widthTwips, heightTwips, std::move(resized));
}

}  // namespace platform
