// The floor of the start-up: a process that shows an empty window and ends once it has been
// painted, as the start-up benchmark does.

#include "first_paint.h"

#include <QApplication>
#include <QFont>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    application.setFont(font);
    QWidget window;
    bench::FirstPaint painted([&window](const QWidget* widget) { return widget == &window; });
    window.resize(640, 480);
    window.show();
    if (!painted.wait())
        return 1;
    painted.record(argc, argv);
    return 0;
}
