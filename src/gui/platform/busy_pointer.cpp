#include "gui/platform/busy_pointer.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace platform {

namespace {

QCursor drawBusyCursor()
{
    // 32 pixels square, the hot spot in the middle: two glass triangles meeting at the waist,
    // black with a white edge so that it shows on any background, sand in the lower half.
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath glass;
    glass.moveTo(8, 4);
    glass.lineTo(24, 4);
    glass.lineTo(16, 16);
    glass.lineTo(24, 28);
    glass.lineTo(8, 28);
    glass.lineTo(16, 16);
    glass.closeSubpath();
    painter.setPen(QPen(Qt::white, 3));
    painter.drawPath(glass);
    painter.setPen(QPen(Qt::black, 1.5));
    painter.setBrush(Qt::white);
    painter.drawPath(glass);
    QPainterPath sand;
    sand.moveTo(16, 19);
    sand.lineTo(22, 27);
    sand.lineTo(10, 27);
    sand.closeSubpath();
    painter.fillPath(sand, QColor(200, 150, 60));
    painter.end();
    return QCursor(picture, 16, 16);
}

}  // namespace

QCursor busyCursor()
{
    // Drawn once and kept for the whole run: a pointer made from a new picture every time would be
    // drawn again and made again on the display, for every scope that shows it.
    static const QCursor* const cursor = new QCursor(drawBusyCursor());
    return *cursor;
}

}  // namespace platform
