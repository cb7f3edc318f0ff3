// The reading window's shell: its controls, the layout that follows the window's size, the
// splitter between page text and note pane, and the window caption.

#include "core/reader_settings.h"
#include "core/settings.h"
#include "gui/platform/data_control.h"
#include "gui/platform/text_box.h"
#include "gui/platform/units.h"
#include "gui/reading/main_window.h"
#include "core/reading/page_composition.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

using namespace testing;
using platform::twipsToPixels;

namespace {

// Rows 1 to 6: unnumbered (empty or null roman), all on page 5. Rows 7 to 16: sections 12 to 21
// on pages 34, 34, 35, 35, 36, 37, 37, 38, 38, 39; section 14 (row 9) has a note.
QList<FixtureRow> captionRows()
{
    QList<FixtureRow> rows;
    // Odd IDs get an empty string as their roman and even IDs a null value: row 1 holds "", row 2
    // holds null. The window caption cases use one of each, so both ways of being unnumbered must
    // stay in the fixture.
    for (int i = 1; i <= 6; ++i)
        rows.append({i, i % 2 ? QVariant(QString()) : QVariant(), 5, QStringLiteral("Intro %1.").arg(i), {}});
    // Row 7 is on page 34 and the first row on page 36 is row 11, four rows further on; the
    // expected range 34-36 rests on that distance. Moving a page number here changes the expected
    // captions below.
    const int pages[10] = {34, 34, 35, 35, 36, 37, 37, 38, 38, 39};
    // ID and section number stay five apart: k = 2 gives ID 9, section 14, the one row with a
    // note, and k = 9 gives ID 16, section 21 on page 39. Tests look rows up by ID but expect
    // section numbers in captions.
    for (int k = 0; k < 10; ++k)
        rows.append({7 + k, QString::number(12 + k), pages[k], QStringLiteral("Section %1.").arg(12 + k),
                     k == 2 ? QVariant(QStringLiteral("Kept with section 14.")) : QVariant()});
    return rows;
}

// Width and height are rounded separately, so an expected size must be built with this same helper
// to match to the pixel.
QSize pixels(double widthTwips, double heightTwips)
{
    return {twipsToPixels(widthTwips), twipsToPixels(heightTwips)};
}

// Finds the visible caption by trying the widget kinds in turn. A widget of none of these kinds,
// such as a text box, yields an empty string, which equals the "" given for it in the design
// table.
QString captionOf(QWidget* w)
{
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* data = qobject_cast<platform::DataControl*>(w))
        return data->caption();
    return QString();
}

}  // namespace

// Each test gets its own window over a freshly written book and cleared settings, because init()
// and cleanup() run around every test function and every data row. No test may rely on what an
// earlier one left behind.
class TestLayout : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    // Declared after m_ui, so it is also destroyed before it, the same order that cleanup() keeps.
    ReadingWindow m_window;

    // Gives the window this outer size (twips) and waits until the window system has applied it.
    bool resizeOuter(double widthTwips, double heightTwips)
    {
        frmMain* w = m_window.get();
        // QWidget::resize() sets the size without the window frame, while the tests speak of outer
        // sizes; the difference between the two is taken off the wanted size.
        const QSize frame = w->frameGeometry().size() - w->size();
        const QSize wanted = pixels(widthTwips, heightTwips) - frame;
        w->resize(wanted);
        // False after two seconds without the exact size, for instance when the window is forced
        // to another one. Callers wrap the call in QVERIFY, since every later expectation depends
        // on the size.
        return QTest::qWaitFor([&] { return w->size() == wanted; }, 2000);
    }

    // Read back from the real pixels rather than from the requested twips, so expectations start
    // from the same rounded client size that the window has.
    double clientHeight() const { return platform::pixelsToTwips(m_window->client->height()); }
    double clientWidth() const { return platform::pixelsToTwips(m_window->client->width()); }

    // The pixel geometry of a control is the rounding of its twips, so nothing drifts.
    void verifyGeometryFollowsTwips(QWidget* control)
    {
        // Left, top, width and height are each rounded from their own twips value. A width taken
        // as the difference of two rounded edges could be one pixel off and fail here.
        const frmMain::Twips t = m_window->twips(control);
        QCOMPARE(control->geometry(), QRect(twipsToPixels(t.left), twipsToPixels(t.top), twipsToPixels(t.width),
                                            twipsToPixels(t.height)));
    }

    // The stacked reading area as it must be for the current client size, note pane shown.
    void verifyReadingAreaWithNote(double noteHeight)
    {
        frmMain* w = m_window.get();
        const double H = clientHeight();
        const double W = clientWidth();
        const frmMain::Twips hidden = w->twips(w->famHidden);
        const frmMain::Twips main = w->twips(w->txtMain);
        const frmMain::Twips bar = w->twips(w->cmdBar);
        const frmMain::Twips note = w->twips(w->txtNote);
        QCOMPARE(hidden.left, 0.0);
        QCOMPARE(hidden.top, 0.0);
        QCOMPARE(hidden.width, W);
        // The 1095 is the height of the bottom frames and the 100 is the space around them. With H
        // = 8000 the area is 6805 high and the frames start at 6855, which leaves 50 twips above
        // them and 50 below.
        QCOMPARE(hidden.height, H - 1095 - 100);
        QCOMPARE(main.left, 50.0);
        QCOMPARE(main.top, 150.0);
        // A left edge of 50 and a width of W - 100 leave the same 50 twips free on the right.
        QCOMPARE(main.width, W - 100);
        QCOMPARE(note.height, noteHeight);
        QCOMPARE(bar.height, 195.0);
        // Page text, bar right under it, note pane right under the bar, 75 twips left below.
        QCOMPARE(bar.top, main.top + main.height);
        QCOMPARE(note.top, bar.top + bar.height);
        // Closes the chain from top to bottom: 150 + text + 195 + note + 75 must equal the area's
        // height. With an area of 6805 and a note of 700, the page text gets 5685.
        QCOMPARE(note.top + note.height, hidden.height - 75);
        for (const frmMain::Twips& t : {bar, note}) {
            QCOMPARE(t.left, main.left);
            QCOMPARE(t.width, main.width);
        }
        // The casts give the braced list a single element type; without them the different control
        // classes would not form one list.
        for (QWidget* c : {static_cast<QWidget*>(w->famHidden), static_cast<QWidget*>(w->txtMain),
                           static_cast<QWidget*>(w->cmdBar), static_cast<QWidget*>(w->txtNote)})
            verifyGeometryFollowsTwips(c);
    }

private slots:
    void initTestCase()
    {
        // Set once, before the first window is opened, so that a hook doing nothing is in place
        // for the whole run.
        frmMain::setEndProgramHook([] {});
    }
    void init()
    {
        // The services, the cleared settings and the book come before the window, so that it opens
        // on known values, among them the note height of 700 that later tests count on.
        m_ui = std::make_unique<ScriptedServices>();
        TestEnvironment::instance().clearSettings();
        makeFixtureBook(workBookPath(), captionRows());
        // Waits until the window is really on screen, because the frame size that resizeOuter()
        // subtracts is not dependable earlier.
        QVERIFY(m_window.open(ReadingWindow::Wait::Exposed));
    }
    void cleanup()
    {
        // The window goes before the services it was opened with.
        m_window.reset();
        m_ui.reset();
    }

    // --- controls --------------------------------------------------------------------------

    void designControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inside");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QRect>("design");  // twips; a top of -1 follows the window

        auto row = [](const char* name, const char* inside, const char* caption, QRect r) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(inside)
                                << QString::fromLatin1(caption) << r;
        };
        row("famTextToLookFor", "client", "Text to look for", {0, -1, 3510, 1095});
        row("txtFind", "famTextToLookFor", "", {120, 240, 2175, 285});
        row("optFind_0", "famTextToLookFor", "Whole Word", {2280, 160, 1200, 195});
        row("optFind_1", "famTextToLookFor", "Any Part", {2280, 360, 1200, 195});
        row("cmdFind_1", "famTextToLookFor", "&Previous", {120, 600, 800, 375});
        row("cmdFind_0", "famTextToLookFor", "&Next", {960, 600, 800, 375});
        row("cmdFind_2", "famTextToLookFor", "&First", {1800, 600, 800, 375});
        row("cmdFind_3", "famTextToLookFor", "&Last", {2640, 600, 800, 375});
        row("famMove", "client", "Moving between pages", {3570, -1, 3045, 1095});
        row("datMain", "famMove", "Click to move around", {120, 250, 2790, 300});
        row("hsbMain", "famMove", "", {120, 735, 2790, 255});
        row("famQuery", "client", "Query", {6720, -1, 1110, 1095});
        row("cmdQuery_0", "famQuery", "&Query", {130, 255, 855, 330});
        row("cmdQuery_1", "famQuery", "&UnQuery", {135, 660, 855, 330});
        row("famGoTo", "client", "To Section...", {7920, -1, 1215, 1095});
        row("cmbGoto", "famGoTo", "", {120, 255, 990, 315});
        row("cmdGoTo", "famGoTo", "&Headers", {90, 645, 975, 330});
        // With -1 everywhere, the geometry checks are left out and only existence, parent and
        // caption are tested. The sizes of these four controls are covered by
        // verifyReadingAreaWithNote().
        row("famHidden", "client", "", {-1, -1, -1, -1});
        row("txtMain", "famHidden", "", {-1, -1, -1, -1});
        row("cmdBar", "famHidden", "Enter note here", {-1, -1, -1, -1});
        row("txtNote", "famHidden", "", {-1, -1, -1, -1});
    }
    void designControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, inside);
        QFETCH(QString, caption);
        QFETCH(QRect, design);
        // Searches all descendants by object name, so the direct parent has to be checked
        // separately on the next lines.
        auto* control = m_window->findChild<QWidget*>(name);
        QVERIFY2(control, qPrintable(name));
        QCOMPARE(control->parentWidget()->objectName(), inside);
        QCOMPARE(captionOf(control), caption);
        // Laid out for the window's size: the frames along the bottom and everything inside them
        // keep their design places (only the frames' tops follow the window).
        const QRect g = control->geometry();
        // The left edge decides for width and height as well: a row either gives all three or none
        // of them.
        if (design.left() >= 0) {
            QCOMPARE(g.x(), twipsToPixels(design.left()));
            QCOMPARE(g.width(), twipsToPixels(design.width()));
            QCOMPARE(g.height(), twipsToPixels(design.height()));
        }
        // Tested apart from the left edge, because the bottom frames have a fixed left but a top
        // of -1. famTextToLookFor, with left 0 and top -1, passes the first condition and not this
        // one.
        if (design.top() >= 0)
            QCOMPARE(g.y(), twipsToPixels(design.top()));
    }

    void menuBarAndOptions()
    {
        const QList<QAction*> menus = m_window->menuBar()->actions();
        QStringList titles;
        for (QAction* a : menus)
            titles << a->text();
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&View", "&Tools", "&BookMark", "&Help"}));
        // Index 1 is "Any Part" in the design table, expected as the choice when the settings have
        // been cleared.
        QVERIFY(m_window->optFind[1]->isChecked());
        QVERIFY(!m_window->optFind[0]->isChecked());
        QVERIFY(m_window->famHidden->title().isEmpty());
    }

    // --- layout ----------------------------------------------------------------------------

    void notePaneShown_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::newRow("large") << 12000.0 << 9000.0;
        // Narrower than the row of bottom frames, which ends at 7920 + 1215 = 9135 twips. The
        // frames must still take their proper tops although part of the row lies outside the
        // window.
        QTest::newRow("small") << 4500.0 << 4200.0;
    }
    void notePaneShown()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        // Every run starts with a pane 700 twips high.
        QCOMPARE(core::readerSettings().display().NoteHeight, qint16(700));
        QVERIFY(resizeOuter(width, height));
        verifyReadingAreaWithNote(700);
        const frmMain::Twips main = m_window->twips(m_window->txtMain);
        // The same chain solved for the page text: 1195 outside the area, 225 as 150 above and 75
        // below, 700 for the note and 195 for the bar. A client height of 8000 gives 5685.
        QCOMPARE(main.height, clientHeight() - 1195 - 225 - 700 - 195);

        // The frames along the bottom sit 50 twips above the bottom, all on one line.
        const double frameTop = clientHeight() - 1095 - 50;
        for (QWidget* frame : {static_cast<QWidget*>(m_window->famTextToLookFor),
                               static_cast<QWidget*>(m_window->famMove), static_cast<QWidget*>(m_window->famQuery),
                               static_cast<QWidget*>(m_window->famGoTo)}) {
            QCOMPARE(m_window->twips(frame).top, frameTop);
            verifyGeometryFollowsTwips(frame);
        }
    }

    void notePaneHiddenStaysBound()
    {
        core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.ViewNote = false; });
        QVERIFY(resizeOuter(9000, 7000));
        // Called directly so that a layout with the changed setting is certain to have run before
        // the checks, whatever the resize itself has triggered.
        m_window->Form_Resize();

        const frmMain::Twips hidden = m_window->twips(m_window->famHidden);
        const frmMain::Twips main = m_window->twips(m_window->txtMain);
        QCOMPARE(main.top, 150.0);
        // With pane and bar gone, the text takes all but the margins of 150 above and 75 below.
        QCOMPARE(main.height, hidden.height - 225);
        // Both controls are moved far to the left of the reading area, where the parent clips
        // them. The pane keeps its height of 700, so showing it again needs no other source for
        // its size.
        QCOMPARE(m_window->twips(m_window->txtNote).left, -20000.0);
        QCOMPARE(m_window->twips(m_window->cmdBar).left, -20000.0);
        QCOMPARE(m_window->twips(m_window->txtNote).height, 700.0);
        // Out of sight, not hidden: the pane is still a live, bound control.
        for (QWidget* c : {static_cast<QWidget*>(m_window->txtNote), static_cast<QWidget*>(m_window->cmdBar)}) {
            // Qt counts a clipped child as visible as long as nobody hides it, so this fails if
            // hide() is ever used here; the next check proves that it really is out of view.
            QVERIFY(c->isVisible());
            QVERIFY(!m_window->famHidden->rect().intersects(c->geometry()));
        }
        // Still bound: it follows the current section and writes what is typed into it.
        m_window->records().FindFirst(QStringLiteral("ID = 9"));
        QCOMPARE(m_window->txtNote->text(), QStringLiteral("Kept with section 14."));
        // Goes to row 8, whose note is null; the box must then be empty and not keep the text of
        // row 9.
        m_window->records().MovePrevious();
        QCOMPARE(m_window->txtNote->text(), QString());
        m_window->txtNote->setText(QStringLiteral("typed while hidden"));
        // Leaving row 8 is what saves the typed text. The next line reads it from the book file
        // itself, so a value held only in memory would not pass.
        m_window->records().MoveNext();
        QCOMPARE(readField(workBookPath(), 8, QStringLiteral("note")).toString(), QStringLiteral("typed while hidden"));
        QCOMPARE(m_window->txtNote->text(), QStringLiteral("Kept with section 14."));

        // Shown again, the pane comes back into its place under the bar.
        core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.ViewNote = true; });
        m_window->Form_Resize();
        verifyReadingAreaWithNote(700);
    }

    void minimumOuterSize_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("expectedWidth");
        QTest::addColumn<double>("expectedHeight");
        // The two sides are raised to 1000 twips independently: 600 by 6000 becomes 1000 by 6000,
        // and the height stays as asked.
        QTest::newRow("too narrow") << 600.0 << 6000.0 << 1000.0 << 6000.0;
        QTest::newRow("too low") << 6000.0 << 600.0 << 6000.0 << 1000.0;
        QTest::newRow("both") << 300.0 << 300.0 << 1000.0 << 1000.0;
        QTest::newRow("exactly the minimum") << 1000.0 << 1000.0 << 1000.0 << 1000.0;
    }
    void minimumOuterSize()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(double, expectedWidth);
        QFETCH(double, expectedHeight);
        // The window's own minimum must not hide whether the program snaps it back.
        QVERIFY(m_window->minimumSize().width() < twipsToPixels(600));
        QVERIFY(m_window->minimumSize().height() < twipsToPixels(600));
        const QSize frame = m_window->frameGeometry().size() - m_window->size();
        // Not done through resizeOuter(), which would wait for the requested size and report
        // failure once the program snaps the window back to the minimum.
        m_window->resize(pixels(width, height) - frame);
        // The correction may arrive with later window events, so the comparison is repeated until
        // it holds or times out.
        QTRY_COMPARE(m_window->frameGeometry().size(), pixels(expectedWidth, expectedHeight));
    }

    void tinyWindowSkipsOnlyRefusedSteps()
    {
        QVERIFY(resizeOuter(9000, 7000));
        const frmMain::Twips before = m_window->twips(m_window->famHidden);
        const frmMain::Twips mainBefore = m_window->twips(m_window->txtMain);
        // Exactly the minimum outer size, so the window is not snapped back and the wait can
        // succeed.
        QVERIFY(resizeOuter(1000, 1000));
        const double H = clientHeight();
        const double W = clientWidth();
        // Makes sure the case is the intended one: an outer height of 1000 leaves a client height
        // under 1195, and the reading area's computed height is negative.
        QVERIFY(H - 1195 < 0);

        // Height of famHidden would be negative: that step alone is skipped.
        const frmMain::Twips hidden = m_window->twips(m_window->famHidden);
        QCOMPARE(hidden.height, before.height);
        QCOMPARE(hidden.width, W);
        // The steps before and after it still ran.
        QCOMPARE(m_window->twips(m_window->famTextToLookFor).top, H - 1095 - 50);
        QCOMPARE(m_window->twips(m_window->famGoTo).top, H - 1095 - 50);
        const frmMain::Twips main = m_window->twips(m_window->txtMain);
        QCOMPARE(main.width, W - 100);
        // Shows that the width step really did something; with equal widths before and after, the
        // previous comparison would prove nothing.
        QVERIFY(main.width != mainBefore.width);
        // The page text is computed from the height famHidden kept, not from the tiny client area:
        // a kept height of 5000 gives 5000 - 225 - 700 - 195 = 3880.
        QCOMPARE(main.height, before.height - 225 - 700 - 195);
        for (QWidget* c : m_window->findChildren<QWidget*>()) {
            // Menus and other popups are found as children too, but they are windows of their own
            // and take no part in this layout.
            if (c->isWindow())
                continue;
            QVERIFY2(c->width() >= 0 && c->height() >= 0, qPrintable(c->objectName()));
        }
    }

    void minimizedWindowIsNotLaidOut()
    {
        QVERIFY(resizeOuter(9000, 7000));
        const QRect noteBefore = m_window->txtNote->geometry();
        const QRect mainBefore = m_window->txtMain->geometry();
        m_window->showMinimized();
        QVERIFY(m_window->isMinimized());
        // Whatever asks for a layout while minimized, nothing moves.
        core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.ViewNote = false; });
        // Both layout entry points are called, since each has to leave a minimized window alone.
        m_window->Form_Resize();
        m_window->MainFormResize();
        QCOMPARE(m_window->txtNote->geometry(), noteBefore);
        QCOMPARE(m_window->txtMain->geometry(), mainBefore);

        // Restored, it is laid out again.
        m_window->showNormal();
        QTRY_VERIFY(!m_window->isMinimized());
        // The setting was changed while minimized and no layout is requested here, so reaching
        // -20000 shows that restoring the window runs the layout with the current settings.
        QTRY_COMPARE(m_window->twips(m_window->txtNote).left, -20000.0);
        QCOMPARE(m_window->twips(m_window->txtMain).height, m_window->twips(m_window->famHidden).height - 225);
    }

    // --- splitter --------------------------------------------------------------------------

    void splitterDrop_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<double>("dropTop");  // twips inside famHidden; the bar's top after the drag
        QTest::addColumn<QString>("expected");  // "top clamp", "bottom clamp", "free", "unchanged"
        QTest::newRow("near the top") << int(Qt::LeftButton) << 30.0 << QStringLiteral("top clamp");
        QTest::newRow("above the window") << int(Qt::LeftButton) << -3000.0 << QStringLiteral("top clamp");
        // The -1.0 is a marker, not a position: the real bottom depends on the window and is
        // filled in by the test.
        QTest::newRow("near the bottom") << int(Qt::LeftButton) << -1.0 << QStringLiteral("bottom clamp");
        QTest::newRow("in the middle") << int(Qt::LeftButton) << 2400.0 << QStringLiteral("free");
        QTest::newRow("right button") << int(Qt::RightButton) << 2400.0 << QStringLiteral("unchanged");
    }
    void splitterDrop()
    {
        QFETCH(int, button);
        QFETCH(double, dropTop);
        QFETCH(QString, expected);
        QVERIFY(resizeOuter(9000, 7500));
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // Puts the focus somewhere other than the note pane, so that finding it there after the
        // drop means that the drop moved it.
        m_window->txtFind->setFocus();
        QPushButton* bar = m_window->cmdBar;
        const double hiddenHeight = m_window->twips(m_window->famHidden).height;
        // At 60 twips above the bottom, the height set while dragging would be 60 - 150 = -90, far
        // below the lower limit of 500.
        if (dropTop == -1.0)
            dropTop = hiddenHeight - 60;  // just above the reading area's bottom
        const QRect mainBefore = m_window->txtMain->geometry();
        const QRect noteBefore = m_window->txtNote->geometry();
        const int barTopBefore = bar->y();

        // The pointer turns into the sizing arrow as soon as it is over the bar (coming from the
        // page text, so that the pointer really moves whatever the previous case left).
        QTest::mouseMove(m_window->txtMain, m_window->txtMain->rect().center());
        QTest::mouseMove(bar, QPoint(20, 5));
        QCOMPARE(bar->cursor().shape(), Qt::SizeVerCursor);

        const Qt::MouseButton b = Qt::MouseButton(button);
        QTest::mousePress(bar, b, {}, QPoint(20, 5));
        // Y is relative to the bar: the bar's new top is its old top plus Y.
        const int y = twipsToPixels(dropTop) - bar->y();
        QTest::mouseMove(bar, QPoint(20, y));
        if (expected == QLatin1String("unchanged")) {
            QCOMPARE(bar->y(), barTopBefore);
        } else {
            QCOMPARE(bar->y(), twipsToPixels(dropTop));
            // The text boxes keep their sizes while the bar is dragged, the bar drawn over them.
            QCOMPARE(m_window->txtMain->geometry(), mainBefore);
            QCOMPARE(m_window->txtNote->geometry(), noteBefore);
            // Qt paints siblings in the order of the child list, so the bar must come after both
            // text boxes to be drawn over them.
            const QObjectList order = m_window->famHidden->children();
            QVERIFY(order.indexOf(bar) > order.indexOf(m_window->txtMain));
            QVERIFY(order.indexOf(bar) > order.indexOf(m_window->txtNote));
            QCOMPARE(bar->cursor().shape(), Qt::SizeVerCursor);
            // The setting already follows the bar during the drag and is not limited yet: an area
            // 5000 high with the bar at 2400 gives 2450, while a bar at 30 gives 4820, above the
            // limit of 4500.
            QCOMPARE(core::readerSettings().display().NoteHeight,
                     qint16(qRound(hiddenHeight - 150 - m_window->twips(bar).top)));
        }
        // Kept from before the release, to show that a drop between the limits leaves the height
        // as dragged.
        const qint16 dragged = core::readerSettings().display().NoteHeight;
        QTest::mouseRelease(bar, b, {}, QPoint(20, y));

        const qint16 noteHeight = core::readerSettings().display().NoteHeight;
        if (expected == QLatin1String("top clamp"))
            QCOMPARE(noteHeight, qint16(hiddenHeight - 500));
        else if (expected == QLatin1String("bottom clamp"))
            QCOMPARE(noteHeight, qint16(500));
        else if (expected == QLatin1String("free"))
            QCOMPARE(noteHeight, dragged);
        else
            QCOMPARE(noteHeight, qint16(700));
        // Without a drag neither layout nor focus may change, so the checks for a finished drop do
        // not apply.
        if (expected == QLatin1String("unchanged")) {
            QCOMPARE(m_window->txtNote->geometry(), noteBefore);
            QVERIFY(m_window->focusWidget() != m_window->txtNote);
            return;
        }
        // Laid out again with the new height, the focus in the note pane, the arrow back.
        verifyReadingAreaWithNote(noteHeight);
        QCOMPARE(m_window->focusWidget(), m_window->txtNote);
        QCOMPARE(bar->cursor().shape(), Qt::ArrowCursor);
    }

    // --- caption ---------------------------------------------------------------------------

    void composedCaption_data()
    {
        // The columns are variants because number, text, empty text and null must reach
        // composeCaption() as different values.
        QTest::addColumn<QVariant>("roman");
        QTest::addColumn<QVariant>("fromPage");
        QTest::addColumn<QVariant>("toPage");
        QTest::addColumn<bool>("query");
        QTest::addColumn<QString>("caption");
        QTest::newRow("range") << QVariant("12") << QVariant(34) << QVariant("36") << false
                               << QStringLiteral("Velathra - Section: 12  pp.34-36");
        // Same values as the row above; the query flag alone reduces the range to its first page.
        QTest::newRow("range in a query") << QVariant("12") << QVariant(34) << QVariant("36") << true
                                          << QStringLiteral("Velathra - Section: 12  p.34");
        // The first page is a number and the last one a text, yet they must count as the same page
        // and give "p.5", not "pp.5-5".
        QTest::newRow("one page, number and text") << QVariant("7") << QVariant(5) << QVariant("5") << false
                                                   << QStringLiteral("Velathra - Section: 7  p.5");
        QTest::newRow("empty roman") << QVariant(QString()) << QVariant(5) << QVariant(5) << false
                                     << QStringLiteral("Velathra  p.5");
        QTest::newRow("null roman") << QVariant() << QVariant(5) << QVariant(6) << false
                                    << QStringLiteral("Velathra  pp.5-6");
        // The leading blank is kept, hence the two spaces after the colon.
        QTest::newRow("roman as stored") << QVariant(" 9a") << QVariant(100) << QVariant(101) << false
                                         << QStringLiteral("Velathra - Section:  9a  pp.100-101");
    }
    void composedCaption()
    {
        QFETCH(QVariant, roman);
        QFETCH(QVariant, fromPage);
        QFETCH(QVariant, toPage);
        QFETCH(bool, query);
        QFETCH(QString, caption);
        QCOMPARE(core::reading::composeCaption(roman, fromPage, toPage, query), caption);
    }

    void windowCaption_data()
    {
        QTest::addColumn<QString>("source");  // empty: the whole book
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("caption");
        QTest::newRow("four sections over three pages") << QString() << 7
                                                        << QStringLiteral("Velathra - Section: 12  pp.34-36");
        // The filter leaves rows 7 to 16, so ID 7 is still found, with the same section and first
        // page as in the whole book.
        QTest::newRow("same page in a query")
            << QStringLiteral("SELECT * FROM tblMain WHERE page >= 34") << 7
            << QStringLiteral("Velathra - Section: 12  p.34");
        QTest::newRow("unnumbered, all on page 5") << QString() << 1 << QStringLiteral("Velathra  p.5");
        QTest::newRow("null roman") << QString() << 2 << QStringLiteral("Velathra  p.5");
        QTest::newRow("last page of the book") << QString() << 16 << QStringLiteral("Velathra - Section: 21  p.39");
    }
    void windowCaption()
    {
        QFETCH(QString, source);
        QFETCH(int, id);
        QFETCH(QString, caption);
        core::RecordSet& records = m_window->records();
        // The expected page ranges hold for four paragraphs per page; with another default, this
        // line fails first and points to the cause.
        QCOMPARE(core::readerSettings().display().ParagraphsPerPage, qint16(4));
        if (!source.isEmpty()) {
            // Set before the refresh and the search, so that a caption composed during either
            // already finds the query active.
            m_window->session().flags().QueryActive = true;
            records.setRecordSource(source);
            records.Refresh();
        }
        // Moving to the record must update the title at once, as the comparison that follows does
        // not wait.
        records.FindFirst(QStringLiteral("ID = %1").arg(id));
        QCOMPARE(m_window->windowTitle(), caption);
    }
};

VELATHRA_TEST_MAIN(TestLayout)
#include "tst_layout.moc"
