// The program's real start-up, from the process start to the first page painted, on the book
// the search list finds (bench.sh puts it in the working folder). The events run as the event
// loop would run them until the page text has been painted with the first page in it and the
// display has drawn it; that moment is written down (first_paint.h). Then a key is sent and the
// time it is answered written down too, and the process ends. The reader's closing of the
// window (notes, settings) is not part of the start-up and is left out, as the floors' processes
// leave it out.
//
//   bench_startup PAINTED [MAPS]        as bench.sh times it
//   bench_startup --describe WINDOWS    writes the windows shown on the way (window_description.h)

#include "first_paint.h"
#include "window_description.h"

#include "gui/app/startup.h"
#include "bench_support.h"
#include "gui/platform/accessibility.h"
#include "gui/platform/window_fonts.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QJsonArray>
#include <QPlainTextEdit>

#include <cstring>

namespace {

// Writes down every other window at its first paint (the splash), before it goes.
class WindowsShown : public QObject {
public:
    WindowsShown() { QCoreApplication::instance()->installEventFilter(this); }
    QJsonArray windows;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->objectName() != QLatin1String("frmMain")
                && !m_seen.contains(widget)) {
                m_seen.append(widget);
                windows.append(bench::describeWindow(widget));
            }
        }
        return false;
    }

private:
    QList<QObject*> m_seen;
};

}  // namespace

int main(int argc, char** argv)
{
    const bool describe = argc == 3 && std::strcmp(argv[1], "--describe") == 0;
    platform::registerOnAccessibilityBus();
    QApplication application(argc, argv);
    // A notice at start-up (a book converted from the Access format) is answered at once.
    bench::QuietServices quiet;
    // As app::runProgram prepares the application before it starts the program.
    application.setApplicationName(QStringLiteral("Velathra"));
    application.setQuitOnLastWindowClosed(false);
    platform::useProgramStyle(application);
    platform::announceWindowsAsFrames();
    std::unique_ptr<WindowsShown> shown(describe ? new WindowsShown : nullptr);
    QWidget* mainWindow = nullptr;
    bench::FirstPaint painted([&mainWindow](const QWidget* widget) {
        const auto* box = qobject_cast<const QPlainTextEdit*>(widget->parentWidget());
        if (box && box->viewport() == widget && box->objectName() == QLatin1String("txtMain")
            && !box->document()->isEmpty()) {
            mainWindow = box->window();
            return true;
        }
        return false;
    });
    if (!app::startProgram() || !painted.wait())
        return 1;
    if (describe) {
        shown->windows.append(bench::describeWindow(mainWindow));
        return bench::writeDescriptions(QString::fromLocal8Bit(argv[2]), shown->windows) ? 0 : 1;
    }
    if (!painted.answerKey(mainWindow))
        return 1;
    painted.record(argc, argv);
    // Returns without closing the windows: their close would save the settings.
    return 0;
}
