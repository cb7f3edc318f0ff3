// Start-up of the reading window and the page it composes: the load steps, the first page, the
// composition of consecutive sections, the cut at 31500 characters, the caption, a page that
// cannot be read, the screen after a move, and the page scroll bar with its widening and its
// refusal during a query.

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

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollBar>
#include <QToolButton>
#include <QtTest>
#include <functional>
#include <utility>

using namespace testing;

namespace {
// Every section on a page is followed by two of these, the last one included, so the expected page
// texts end in an empty line too.
const QString crlf = QStringLiteral("\r\n");

// The full stop ends the number, so a page that starts with section 10 cannot pass for one that
// starts with section 1.
QString body(int i)
{
    return QStringLiteral("Body of section %1.").arg(i);
}

// 30 sections: section i on page 2*i, except the sections 28 to 30, which begin on page 59;
// so page 57 begins no section and page 59 begins three.
QList<FixtureRow> pagedRows()
{
    // Sections and pages have different numbers on purpose: section 10 is on page 20, so a test
    // that mixes the two up fails. Section 27 is on page 54, and the next page that begins a
    // section is 59.
    QList<FixtureRow> rows;
    for (int i = 1; i <= 30; ++i)
        rows.append({i, QString::number(i), i >= 28 ? 59 : 2 * i, body(i), QVariant()});
    return rows;
}
}  // namespace

// The tests move through the book by the record set, the data control's buttons or the page scroll
// bar. They then read the result from the page box, the caption, the current record and the
// messages caught by m_ui. A few call the composing functions of core::reading directly, where no
// window is needed.
class TestPage : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    // Declared after m_ui and so destroyed before it, as in cleanup().
    ReadingWindow m_window;

    frmMain* openWindow() { return m_window.open(); }
    // Only moves the current record. The tests expect the page to follow from the move itself,
    // without a further call.
    void goToId(int id) { m_window->records().FindFirst(QStringLiteral("ID = %1").arg(id)); }

private slots:
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        frmMain::setEndProgramHook([] {});
        TestEnvironment::instance().clearSettings();
        makeFixtureBook(workBookPath(), pagedRows());
    }
    void cleanup()
    {
        m_window.reset();
        m_ui.reset();
    }

    void firstRunShowsTheFirstPageWithTheDefaults()
    {
        QVERIFY(openWindow());
        const core::DisplaySettings& s = core::readerSettings().display();
        QCOMPARE(s.ParagraphsPerPage, qint16(4));
        QVERIFY(s.ViewNote);
        QCOMPARE(s.NoteHeight, qint16(700));
        // Four sections, each with its empty line. The caption runs to the page of the first
        // section that is not shown: section 5 is on page 10, hence "pp.2-10".
        const QString expected = body(1) + crlf + crlf + body(2) + crlf + crlf + body(3) + crlf + crlf + body(4) +
                                 crlf + crlf;
        QCOMPARE(m_window->txtMain->text(), expected);
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Velathra - Section: 1  pp.2-10"));
        const QFont f = m_window->txtMain->font();
        QCOMPARE(f.family(), QStringLiteral("Times New Roman"));
        QCOMPARE(f.pointSize(), 12);
        QVERIFY(!f.bold() && !f.italic());
        QCOMPARE(m_window->txtMain->palette().color(QPalette::Text), QColor(Qt::white));
        QCOMPARE(m_window->txtMain->palette().color(QPalette::Base), QColor(0, 0, 255));
        QVERIFY(m_window->mnuView[2]->isChecked());
        QVERIFY(m_window->mnuPara[4]->isChecked());
        QCOMPARE(m_window->cmbGoto->count(), 237);
        QCOMPARE(m_window->cmbGoto->currentText(), QStringLiteral("1"));
        QCOMPARE(m_window->hsbMain->minimum(), 1);
        QCOMPARE(m_window->hsbMain->maximum(), 320);
        QCOMPARE(m_window->hsbMain->value(), 1);
        QVERIFY(m_ui->messages.isEmpty());
    }

    void storedNoteHeightIsNotUsedAtStart()
    {
        {
            // The height is changed and saved before a window exists, so it has to come through
            // the start-up. The start then puts 700 in place of the 1200.
            testing::resetProgramState();
            core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.NoteHeight = 1200; });
            core::SaveSettings();
        }
        QVERIFY(openWindow());
        QCOMPARE(core::readerSettings().display().NoteHeight, qint16(700));
    }

    void missingBookEndsBeforeTheWindow()
    {
        QFile::remove(workBookPath());
        testing::resetProgramState();
        // The window is made directly because the load is expected to fail, and the test needs the
        // result of Form_Load itself.
        const auto window = std::make_unique<frmMain>();
        QVERIFY(!window->Form_Load());
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text,
                 QStringLiteral("Unable to find: korvin.mdb\r\n\r\nPlease make sure it is in the same directory as "
                                "this program."));
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Critical);
        // A start that is refused this early must not leave a settings file behind.
        QVERIFY(!QFile::exists(TestEnvironment::instance().settingsFile()));
    }

    void bookThatIsNotADatabaseIsNamedInTheMessage()
    {
        QFile::remove(workBookPath());
        QFile f(workBookPath());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The file exists this time, so the failure comes from its content and not from the search
        // for it. Only the file name in the message is checked, not the whole wording.
        f.write("plain text, not a book");
        f.close();
        testing::resetProgramState();
        const auto window = std::make_unique<frmMain>();
        QVERIFY(!window->Form_Load());
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages[0].text.contains(QStringLiteral("korvin.mdb")));
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
    }

    void pageFromSectionTenHoldsFourSections()
    {
        QVERIFY(openWindow());
        goToId(10);
        const QString expected = body(10) + crlf + crlf + body(11) + crlf + crlf + body(12) + crlf + crlf +
                                 body(13) + crlf + crlf;
        QCOMPARE(m_window->txtMain->text(), expected);
        // Composing the page reads on through sections 11 to 13 and to 14 for the caption, but the
        // current record must be back on 10 afterwards and the walk flag cleared.
        QCOMPARE(m_window->records().field(QStringLiteral("ID")).toInt(), 10);
        // From the page of section 10 to the page of section 14, the next page's first section.
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Velathra - Section: 10  pp.20-28"));
        QVERIFY(!m_window->session().flags().RecordWalkActive);
    }

    void dataControlNextMovesByOneSection()
    {
        QVERIFY(openWindow());
        goToId(10);
        m_window->datMain->nextButton()->click();
        // The button goes from section 10 to 11, not to 14: it moves by a record, not by a page of
        // four.
        QVERIFY(m_window->txtMain->text().startsWith(body(11) + crlf));
        m_window->datMain->lastButton()->click();
        m_window->datMain->nextButton()->click();  // never past the last row
        // On the last row the button must leave a current record, so it stays on section 30. The
        // same holds at the other end, where "previous" stays on section 1.
        QVERIFY(m_window->records().hasCurrent());
        QCOMPARE(m_window->records().field(QStringLiteral("ID")).toInt(), 30);
        m_window->datMain->firstButton()->click();
        m_window->datMain->previousButton()->click();
        QCOMPARE(m_window->records().field(QStringLiteral("ID")).toInt(), 1);
    }

    void lastRowMakesAPageOfOne()
    {
        QVERIFY(openWindow());
        m_window->records().MoveLast();
        QCOMPARE(m_window->txtMain->text(), body(30) + crlf + crlf);
        // No section follows, so there is no end page to name and the caption gives one page in
        // place of a range.
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Velathra - Section: 30  p.59"));
        QCOMPARE(m_window->records().field(QStringLiteral("ID")).toInt(), 30);
    }

    void longPagesAreCutWithTheWarning()
    {
        QList<FixtureRow> rows;
        // The letters run from 'b' to 'f'. A page of four sections has 4 × (10000 + 4) = 40016
        // characters, well over the limit. The first three take 30012, so the cut at 31500 falls
        // 1488 characters into the fourth.
        for (int i = 1; i <= 5; ++i)
            rows.append({i, QString::number(i), i, QString(10000, QChar(u'a' + i)), QVariant()});
        makeFixtureBook(workBookPath(), rows);
        QVERIFY(openWindow());
        const QString shown = m_window->txtMain->text();
        const QString warning = crlf + crlf + QString(17, QLatin1Char('-')) + crlf +
                                QStringLiteral("WARNING: You requested more than 32,000 characters, which is more "
                                               "than can be displayed. This output has been truncated to 31500 "
                                               "characters.");
        QVERIFY(shown.endsWith(warning));
        // The limit applies to the page text alone; the warning is added after the cut and makes
        // the whole longer than 31500.
        QCOMPARE(shown.size(), 31500 + warning.size());
        QCOMPARE(shown.left(10000), QString(10000, QLatin1Char('b')));
        // Exactly at the limit nothing is cut.
        QCOMPARE(core::reading::displayedPageText(QString(31500, QLatin1Char('x'))), QString(31500, QLatin1Char('x')));
    }

    // A page that cannot be read leaves the page box empty rather than showing the page before
    // it, and the reader is told; the book reads on once the file is whole again.
    void unreadablePageLeavesTheBoxEmpty()
    {
        QVERIFY(openWindow());
        goToId(10);
        // Renaming the table makes the next read fail while the window stays open. The name is put
        // back before the checks, because a failed check leaves the function at once.
        renameTable("tblMain", "tblAway");
        m_window->datMain->nextButton()->click();
        renameTable("tblAway", "tblMain");
        QCOMPARE(m_window->txtMain->text(), QString());
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY2(m_ui->messages[0].text.contains(QStringLiteral("no such table")), qPrintable(m_ui->messages[0].text));
        QVERIFY(!m_window->session().flags().RecordWalkActive);

        m_ui->clear();
        m_window->datMain->nextButton()->click();
        // The move that could not be shown still counted: it went from section 10 to 11, so the
        // next one arrives at 12.
        QVERIFY(m_window->txtMain->text().startsWith(body(12) + crlf));
        QVERIFY(m_ui->messages.isEmpty());
    }

    // A move repaints only what it changed. Afterwards the screen must hold what a paint of the
    // whole window gives: no strip left as it was before the move, nothing shown that the window
    // would not draw.
    void movesLeaveTheScreenAsAWholePaintWould()
    {
        // The text cursor's blinking would make the two differ by its phase.
        const int flashTime = QApplication::cursorFlashTime();
        // A flash time of 0 stops the blinking. The setting belongs to the whole application, so
        // the guard puts it back even when a check fails and returns early.
        QApplication::setCursorFlashTime(0);
        const auto restore = qScopeGuard([flashTime] { QApplication::setCursorFlashTime(flashTime); });
        // Sections of many lengths, so that the pages overflow the box by more or less and each
        // move changes the page scroll bar's thumb.
        QList<FixtureRow> rows = pagedRows();
        // Section i + 1 repeats its sentence 40 + (i * 53) % 400 times: 40 for the first, 93 for
        // the second, and 64 for the ninth, where 424 wraps round to 24.
        for (int i = 0; i < int(rows.size()); ++i)
            rows[i].body = QStringList(40 + (i * 53) % 400, body(i + 1)).join(QLatin1Char(' '));
        makeFixtureBook(workBookPath(), rows);
        QVERIFY(openWindow());
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        // Without a page that overflows the box the scroll bar's thumb would not be tested at all.
        QVERIFY(m_window->txtMain->verticalScrollBar()->maximum() > 0);
        // The steps build on one another: each starts from the page the step before left. The jump
        // to 61 finds no section, so it checks that a move without effect leaves the screen right
        // as well.
        const std::pair<const char*, std::function<void()>> steps[] = {
            {"next", [this] { m_window->datMain->nextButton()->click(); }},
            {"another page", [this] { goToId(6); }},
            {"jump", [this] { m_window->hsbMain->setValue(57); }},
            {"jump without a section", [this] { m_window->hsbMain->setValue(61); }},
            {"last", [this] { m_window->datMain->lastButton()->click(); }},
            {"first", [this] { m_window->datMain->firstButton()->click(); }},
        };
        for (const auto& [name, step] : steps) {
            step();
            // Handling events can post new paints; the second pass takes up those left by the
            // first.
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            // This reads what is on the screen, while grab() below has the window draw itself
            // afresh. Both are brought to one format, so that only the visible colours can make
            // them differ.
            const QImage screen =
                QGuiApplication::primaryScreen()->grabWindow(m_window->winId()).toImage().convertToFormat(
                    QImage::Format_RGB32);
            const QImage whole = m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY2(screen.size() == whole.size(), name);
            QVERIFY2(screen == whole, name);
        }
    }

    void findTextIsSelectedUnlessAtTheStart()
    {
        QVERIFY(openWindow());
        // The text is set before the move because the selection is made when a page is composed.
        // Its capitals show that case does not matter: "section 11" is the second section of the
        // page.
        m_window->txtFind->setText(QStringLiteral("SECTION 11"));
        goToId(10);
        QCOMPARE(m_window->txtMain->selText(), QStringLiteral("section 11"));
        // Takes away the selection from the move before, so that a length of 0 below can only come
        // from the move under test.
        m_window->txtMain->setSelStart(0);
        m_window->txtFind->setText(QStringLiteral("body of section 10"));
        goToId(10);  // at position 0: not selected
        QCOMPARE(m_window->txtMain->selLength(), 0);
        m_window->txtFind->setText(QStringLiteral("1"));  // one character selects nothing
        goToId(12);
        QCOMPARE(m_window->txtMain->selLength(), 0);
    }

    void scrollBarJumpsToThePageOrTheNextOneWithASection()
    {
        QVERIFY(openWindow());
        // No section begins on page 57, so the jump goes on to page 59 and takes the first of its
        // three sections, 28. Page 12 below has a section of its own and gives 6.
        m_window->hsbMain->setValue(57);
        QCOMPARE(m_window->records().field(QStringLiteral("ID")).toInt(), 28);
        QVERIFY(m_window->txtMain->text().startsWith(body(28)));
        QVERIFY(!m_window->session().flags().PageJumpActive);
        QVERIFY(m_ui->messages.isEmpty());

        m_window->hsbMain->setValue(12);
        QCOMPARE(m_window->records().field(QStringLiteral("ID")).toInt(), 6);

        // Pages 61 to 71 begin no section: nothing changes and nothing is said.
        m_window->hsbMain->setValue(61);
        QCOMPARE(m_window->records().field(QStringLiteral("ID")).toInt(), 6);
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(!m_window->session().flags().PageJumpActive);
    }

    void scrollBarRefusesDuringAQuery()
    {
        QVERIFY(openWindow());
        // The flag and the narrowed record source together put the window in the state of a query
        // without going through its controls.
        m_window->session().flags().QueryActive = true;
        m_window->records().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*section 2*'"));
        m_window->records().Refresh();
        const int before = m_window->records().field(QStringLiteral("ID")).toInt();
        // In the whole book page 40 belongs to section 20. The jump must be refused with the
        // message, and the record must stay where it was.
        m_window->hsbMain->setValue(40);
        QCOMPARE(m_ui->messageTexts(),
                 QStringList{"Please press the UnQuery button to return all the paragraphs back before using this tool."});
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Information);
        QCOMPARE(m_window->records().field(QStringLiteral("ID")).toInt(), before);
        QVERIFY(!m_window->session().flags().PageJumpActive);
    }

    void draggingShowsTheIndicator()
    {
        QVERIFY(openWindow());
        QVERIFY(m_window->cmdLocate->isHidden());
        // Only the signal of a drag is sent; the bar's value does not change, so what is seen is
        // the indicator and not a jump.
        emit m_window->hsbMain->sliderMoved(57);
        QVERIFY(m_window->cmdLocate->isVisible());
        QCOMPARE(m_window->cmdLocate->text(), QStringLiteral("Page  57"));
        const double move = m_window->twips(m_window->famMove).left;
        // The indicator moves in proportion to the page, with 320 as the bar's maximum: 1380 ×
        // 1.15 = 1587 twips for the full way, and 57/320 of that is about 283 twips from the
        // frame's left edge.
        QCOMPARE(m_window->twips(m_window->cmdLocate).left, move + 1380 * 1.15 * 57 / 320);
        QCOMPARE(m_window->twips(m_window->cmdLocate).top,
                 m_window->twips(m_window->famMove).top + 735 - 330 + 20);
    }

    void captionCases_data()
    {
        QTest::addColumn<QVariant>("roman");
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        QTest::addColumn<bool>("query");
        QTest::addColumn<QString>("caption");
        QTest::newRow("range") << QVariant("12") << QVariant(34) << QVariant(36) << false
                               << "Velathra - Section: 12  pp.34-36";
        // During a query only the first page is named, even though the end page differs.
        QTest::newRow("range in a query") << QVariant("12") << QVariant(34) << QVariant(36) << true
                                          << "Velathra - Section: 12  p.34";
        QTest::newRow("one page") << QVariant("3") << QVariant(5) << QVariant(5) << false << "Velathra - Section: 3  p.5";
        QTest::newRow("no section") << QVariant() << QVariant(5) << QVariant(5) << false << "Velathra  p.5";
        // An empty section is treated like a null one: the section part is left out, and the page
        // range is still given.
        QTest::newRow("empty section") << QVariant("") << QVariant(5) << QVariant(7) << false << "Velathra  pp.5-7";
    }
    void captionCases()
    {
        QFETCH(QVariant, roman);
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        QFETCH(bool, query);
        QFETCH(QString, caption);
        QCOMPARE(core::reading::composeCaption(roman, from, to, query), caption);
    }

    // With one section to a page, the end of the range is the page of section 2. Both sections are
    // put on page 1, so the range shrinks to "p.1", and the null number of the first drops the
    // section part.
    void unnumberedSectionComposesWithoutSectionPart()
    {
        QList<FixtureRow> rows = pagedRows();
        rows[0].roman = QVariant();
        rows[0].page = 1;
        rows[1].page = 1;
        makeFixtureBook(workBookPath(), rows);
        // The program state is reset before the setting is changed and saved, so the window that
        // opens next starts with one section to a page.
        testing::resetProgramState();
        core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.ParagraphsPerPage = 1; });
        core::SaveSettings();
        QVERIFY(openWindow());
        QCOMPARE(m_window->windowTitle(), QStringLiteral("Velathra  p.1"));
        QCOMPARE(m_window->txtMain->text(), body(1) + crlf + crlf);
    }
};

VELATHRA_TEST_MAIN(TestPage)
#include "tst_page.moc"
