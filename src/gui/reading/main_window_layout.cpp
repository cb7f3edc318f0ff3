// The layout of the reading window: the four frames along the bottom, the reading area above
// them with the page text, the splitter bar and the note pane.
//
// Positions are kept in twips (frmMain::setTwips) so that rounding to pixels never accumulates
// from one layout to the next. A value a control would refuse (a negative width or height) is
// not applied: that step is skipped and the control keeps what it had, and the following steps
// still run, so a very small window keeps as much of its layout as it can.

#include "core/reader_settings.h"
#include "gui/platform/text_box.h"
#include "gui/platform/units.h"
#include "gui/reading/main_window.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>

#include <cmath>
#include <limits>

namespace {

constexpr double kMargin = 50;
constexpr double kMinimumWindowSize = 1000;  // outer width and height
constexpr double kMinimumNoteHeight = 500;
constexpr double kMinimumRestOfReadingArea = 500;
constexpr double kOutOfSight = -20000;

// The splitter's arithmetic is done in 16-bit integers; a pointer far outside the window must
// not overflow it.
qint16 toInt16(double value)
{
    const double rounded = std::round(value);
    if (rounded < std::numeric_limits<qint16>::min())
        return std::numeric_limits<qint16>::min();
    if (rounded > std::numeric_limits<qint16>::max())
        return std::numeric_limits<qint16>::max();
    return static_cast<qint16>(rounded);
}

}  // namespace

void frmMain::setupLayout()
{
    // Moves without a button pressed must reach the bar too: the pointer turns into the sizing
    // arrow as soon as it is over it.
    cmdBar->setMouseTracking(true);
    cmdBar->installEventFilter(this);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtMain->viewport()) {
        // The first paint of the page: the rest of the opening follows it through the event loop.
        if (event->type() == QEvent::Paint && m_openingPending)
            QMetaObject::invokeMethod(this, &frmMain::completeOpening, Qt::QueuedConnection);
        return QMainWindow::eventFilter(watched, event);
    }
    if (watched != cmdBar)
        return QMainWindow::eventFilter(watched, event);

    if (event->type() == QEvent::MouseMove) {
        const auto* me = static_cast<QMouseEvent*>(event);
        cmdBar->setCursor(Qt::SizeVerCursor);
        if (me->buttons() == Qt::LeftButton) {
            m_barDragging = true;
            // The bar is drawn over the text boxes while it moves; they keep their sizes until
            // the release lays everything out again.
            txtMain->lower();
            txtNote->lower();
            cmdBar->raise();
            Twips bar = twips(cmdBar);
            bar.top += platform::pixelsToTwips(qRound(me->position().y()));
            setTwips(cmdBar, bar);
            const qint16 noteHeight = toInt16(twips(famHidden).height - twips(txtMain).top - bar.top);
            core::readerSettings().editDisplay([noteHeight](core::DisplaySettings& d) { d.NoteHeight = noteHeight; });
            cmdBar->setCursor(Qt::SizeVerCursor);
        }
        return false;
    }

    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::LeftButton && me->buttons() == Qt::NoButton) {
            m_barDragging = false;
            const double hiddenHeight = twips(famHidden).height;
            core::readerSettings().editDisplay([hiddenHeight](core::DisplaySettings& d) {
                qint16& noteHeight = d.NoteHeight;
                if (noteHeight < kMinimumNoteHeight)
                    noteHeight = toInt16(kMinimumNoteHeight);
                if (noteHeight > hiddenHeight - kMinimumRestOfReadingArea)
                    noteHeight = toInt16(hiddenHeight - kMinimumRestOfReadingArea);
            });
            cmdBar->setCursor(Qt::ArrowCursor);
            Form_Resize();
            txtNote->setFocus(Qt::MouseFocusReason);
        }
        return false;
    }

    return QMainWindow::eventFilter(watched, event);
}

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void frmMain::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Coming back from minimized (or maximized) may bring no resize event of its own.
    if (event->type() == QEvent::WindowStateChange)
        Form_Resize();
    // Back from another program (a second copy, say): the note pane shows the note the file
    // holds now, unless it holds a change of the reader's own.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_session)
        m_session->notes().refresh();
}

void frmMain::Form_Resize()
{
    if (isMinimized())
        return;

    // The minimum applies to the outer size, frame and title bar included.
    const QSize outer = frameGeometry().size();
    const QSize inner = size();
    const int minimum = platform::twipsToPixels(kMinimumWindowSize);
    QSize wanted = inner;
    if (outer.width() < minimum)
        wanted.setWidth(minimum - (outer.width() - inner.width()));
    if (outer.height() < minimum)
        wanted.setHeight(minimum - (outer.height() - inner.height()));
    // The window system reports the new size with a resize event of its own, which lays out
    // again for it.
    if (wanted != inner)
        resize(wanted);

    MainFormResize();
}

void frmMain::MainFormResize()
{
    if (isMinimized() || !client)
        return;
    const core::DisplaySettings& s = core::readerSettings().display();
    const double H = platform::pixelsToTwips(client->height());
    const double W = platform::pixelsToTwips(client->width());

    auto setHeight = [](Twips& t, double height) {
        if (height >= 0)
            t.height = height;
    };
    auto setWidth = [](Twips& t, double width) {
        if (width >= 0)
            t.width = width;
    };

    // 1, 2, 5: the frames along the bottom keep their left positions and sizes.
    Twips find = twips(famTextToLookFor);
    find.top = H - find.height - kMargin;
    setTwips(famTextToLookFor, find);
    Twips move = twips(famMove);
    move.top = find.top;
    setTwips(famMove, move);

    // 3, 4: the reading area fills the width above them.
    Twips hidden = twips(famHidden);
    hidden.left = 0;
    hidden.top = 0;
    setWidth(hidden, W);
    setHeight(hidden, H - find.height - 2 * kMargin);
    setTwips(famHidden, hidden);

    for (QWidget* frame : {static_cast<QWidget*>(famQuery), static_cast<QWidget*>(famGoTo)}) {
        Twips t = twips(frame);
        t.top = move.top;
        setTwips(frame, t);
    }

    // 6: the page text.
    Twips main = twips(txtMain);
    main.left = kMargin;
    setWidth(main, hidden.width - 2 * kMargin);
    main.top = 3 * kMargin;

    Twips note = twips(txtNote);
    Twips bar = twips(cmdBar);
    setHeight(note, s.NoteHeight);
    if (s.ViewNote) {
        // 7: page text, bar right under it, note pane right under the bar.
        setHeight(main, hidden.height - 1.5 * main.top - note.height - bar.height);
        note.left = main.left;
        note.width = main.width;
        note.top = main.top + main.height + bar.height;
        bar.left = main.left;
        bar.width = main.width;
        bar.top = note.top - bar.height;
    } else {
        // 8: moved out of sight rather than hidden, so the pane stays bound to the current
        // section and keeps its note.
        setHeight(main, hidden.height - 1.5 * main.top);
        note.left = kOutOfSight;
        bar.left = kOutOfSight;
    }
    // Tab does not lead into a pane that is out of sight.
    if (!s.ViewNote && txtNote->hasFocus())
        txtMain->setFocus(Qt::OtherFocusReason);
    txtNote->setFocusPolicy(s.ViewNote ? Qt::StrongFocus : Qt::NoFocus);
    setTwips(txtMain, main);
    setTwips(txtNote, note);
    setTwips(cmdBar, bar);
}
