// The program's real start-up, from the process start to the first page painted, on the book
// the search list finds (bench.sh puts it in the working folder). The events run as the event
// loop would run them until the page text has been painted with the first page in it and the
// display has drawn it; that moment is written down (first_paint.h) and the process ends. The
// reader's closing of the window (notes, settings) is not part of the start-up and is left out,
// as the floors' processes leave it out.

#include "first_paint.h"

#include "gui/app/startup.h"
#include "bench_support.h"
#include "gui/platform/accessibility.h"
#include "gui/platform/window_fonts.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QPlainTextEdit>

int main(int argc, char** argv)
{
    platform::registerOnAccessibilityBus();
    QApplication application(argc, argv);
    // A notice at start-up (a book converted from the Access format) is answered at once.
    bench::QuietServices quiet;
    // As app::runProgram prepares the application before it starts the program.
    application.setApplicationName(QStringLiteral("Velathra"));
    application.setQuitOnLastWindowClosed(false);
    platform::useProgramStyle(application);
    platform::announceWindowsAsFrames();
    bench::FirstPaint painted([](const QWidget* widget) {
        const auto* box = qobject_cast<const QPlainTextEdit*>(widget->parentWidget());
        return box && box->viewport() == widget && box->objectName() == QLatin1String("txtMain")
               && !box->document()->isEmpty();
    });
    if (!app::startProgram() || !painted.wait())
        return 1;
    painted.record(argc, argv);
    // Returns without closing the windows: their close would save the settings.
    return 0;
}
