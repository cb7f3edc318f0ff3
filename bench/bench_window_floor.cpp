// The floor of the start-up: what any process showing the program's windows costs, without the
// program. It reads the windows bench_startup --describe wrote (window_description.h: the splash,
// then the main window with every menu item and its keys, every control of the same Qt kind at
// its place and size, in its font, with its caption, and the first page's text as a string),
// sets the program's style, shows the splash as the start-up does, then the main window, and
// ends as bench_startup does: at the first paint of the page text with text in it, then when a
// key sent at that moment has been answered. No book is opened and none of the program's code
// runs but its style.
//
//   bench_window_floor PAINTED [MAPS]   (the windows are read from windows.json in the working folder)

#include "first_paint.h"
#include "window_description.h"

#include "gui/platform/program_style.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>

int main(int argc, char** argv)
{
    // On the accessibility bus whenever there is one, as the program is.
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"))
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Velathra"));
    application.setQuitOnLastWindowClosed(false);
    QApplication::setStyle(new platform::ProgramStyle);
    const QJsonArray windows = bench::readDescriptions(QStringLiteral("windows.json"));
    if (windows.isEmpty())
        return 1;
    bench::FirstPaint painted([](const QWidget* widget) {
        const auto* box = qobject_cast<const QPlainTextEdit*>(widget->parentWidget());
        return box && box->viewport() == widget && box->objectName() == QLatin1String("txtMain")
               && !box->document()->isEmpty();
    });
    // The windows before the main one (the splash): shown, their events run once, and closed.
    for (qsizetype i = 0; i + 1 < windows.size(); ++i) {
        QWidget* window = bench::buildWindow(windows[i].toObject());
        window->show();
        QCoreApplication::processEvents();
        delete window;
    }
    const QJsonObject description = windows.last().toObject();
    QWidget* window = bench::buildWindow(description);
    window->show();
    if (QWidget* focus = window->findChild<QWidget*>(bench::focusName(description)))
        focus->setFocus();
    if (!painted.wait() || !painted.answerKey(window))
        return 1;
    painted.record(argc, argv);
    return 0;
}
