// The layout of the reading window: the four frames along the bottom, the reading area above
// them with the page text, the splitter bar and the note pane.

#include "app/globals.h"
#include "platform/text_box.h"
#include "platform/units.h"
#include "reading/main_window.h"

#include <QEvent>
#include <QPushButton>
#include <QResizeEvent>

void frmMain::setupLayout()
{
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, so that the sizes read in Form_Resize are taken after it has
    // handled the event.
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
}

void frmMain::Form_Resize()
{
    // A minimized window has no useful size to lay out; the frames keep their places until it is
    // restored.
    if (isMinimized())
        return;
    MainFormResize();
}

// Works in twips throughout: each geometry is read, changed in a local copy and written back.
void frmMain::MainFormResize()
{
    if (isMinimized())
        return;
    const app::DisplaySettings& s = app::globals().CurrentSettings;
    const double H = platform::pixelsToTwips(client->height());
    const double W = platform::pixelsToTwips(client->width());

    Twips find = twips(famTextToLookFor);
    find.top = H - find.height - 50;
    setTwips(famTextToLookFor, find);
    for (QWidget* frame : {static_cast<QWidget*>(famMove), static_cast<QWidget*>(famQuery),
                           static_cast<QWidget*>(famGoTo)}) {
        Twips t = twips(frame);
        t.top = find.top;
        setTwips(frame, t);
    }
    Twips hidden = twips(famHidden);
    hidden.left = 0;
    hidden.top = 0;
    hidden.width = W;
    // One margin of 50 lies below the bottom frames and one above them. With H = 9000 and a frame
    // height of 1500 the frames start at 7450 and this area ends at 7400. A negative result leaves
    // the former height.
    const double hiddenHeight = H - find.height - 2 * 50;
    if (hiddenHeight >= 0)
        hidden.height = hiddenHeight;
    setTwips(famHidden, hidden);

    Twips main = twips(txtMain);
    main.left = 50;
    if (hidden.width - 100 >= 0)
        main.width = hidden.width - 100;
    main.top = 150;
    Twips note = twips(txtNote);
    Twips bar = twips(cmdBar);
    note.height = s.NoteHeight;
    if (s.ViewNote) {
        // 1.5 times the top of 150 leaves 150 above the text and 75 below the note. With a hidden
        // height of 7400, a note of 1500 and a bar of 60, the text gets 5615, the bar starts at
        // 5765 and the note at 5825, ending at 7325.
        const double h = hidden.height - 1.5 * main.top - note.height - bar.height;
        if (h >= 0)
            main.height = h;
        note.left = main.left;
        note.width = main.width;
        note.top = main.top + main.height + bar.height;
        bar.left = main.left;
        bar.width = main.width;
        bar.top = note.top - bar.height;
    } else {
        const double h = hidden.height - 1.5 * main.top;
        if (h >= 0)
            main.height = h;
        // The note pane and the bar are moved far off to the left rather than hidden.
        note.left = -20000;
        bar.left = -20000;
    }
    setTwips(txtMain, main);
    setTwips(txtNote, note);
    setTwips(cmdBar, bar);
}
