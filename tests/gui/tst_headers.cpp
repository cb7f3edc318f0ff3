// The headers index: its lines and titles from the page shown or from a query, the 500-line
// limit, going to a section by each of its three ways exactly once, keeping itself in front, a
// second request, and a walk that fails.

#include "core/book_database.h"
#include "core/reader_settings.h"
#include "core/reading/reading_session.h"
#include "core/settings.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "gui/search/frmHeaders.h"
#include "gui/search/frmQuery.h"
#include "core/search/header_lines.h"
#include "test_support.h"
#include "window_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <memory>

using testing::FixtureRow;

namespace {

}  // namespace

// Most tests here open a fixture book in the main window, request the headers list, then compare
// its lines and HeaderIDs with the fixture's sections. Two tests go below the window: one calls
// headerLine directly, the other runs walkHeaders on a session of its own.
class TestHeaders : public testing::ReadingWindowTest {
    Q_OBJECT

    frmHeaders* headers() const { return qobject_cast<frmHeaders*>(m_window->openWindow(QStringLiteral("frmHeaders"))); }
    // Goes through the main window's own request, then looks the window up by name, so the result
    // is null if none is open; callers check it before use. When a list is already open, that same
    // window comes back.
    frmHeaders* showHeaders()
    {
        m_window->showHeadersIndex();
        return headers();
    }
    // Both flags must be down once a walk has ended, whether it ran through or failed. A QVERIFY
    // that fails in this helper returns from the helper only: the failure is recorded, but the
    // calling test goes on.
    void checkFlagsCleared()
    {
        QVERIFY(!m_window->session().flags().RecordWalkActive);
        QVERIFY(!m_window->session().flags().ListsUpdating);
    }

private slots:
    void linesOfTheList_data()
    {
        QTest::addColumn<QVariant>("page");
        QTest::addColumn<QVariant>("body");
        QTest::addColumn<QString>("line");
        // The body's own full stop stays and three dots follow it, hence the four dots in the
        // expected line.
        QTest::newRow("short text") << QVariant(12) << QVariant("Short.") << " Page: 12  Short....";
        QTest::newRow("blanks around") << QVariant(3) << QVariant("   Spaced out text.  ")
                                       << " Page: 3  Spaced out text....";
        // 71 characters: 69 letters, then b as the 70th and c as the 71st. The expected line keeps
        // the b and drops the c, so a cut one place off in either direction fails.
        const QString longText = QString(69, QLatin1Char('a')) + QStringLiteral("bc");
        QTest::newRow("cut at 70") << QVariant(320) << QVariant(longText)
                                   << " Page: 320  " + QString(69, QLatin1Char('a')) + "b...";
        // A null body still gives a line, with nothing between the page and the dots, so that each
        // section keeps its place in the list.
        QTest::newRow("no text") << QVariant(7) << QVariant() << " Page: 7  ...";
    }
    void linesOfTheList()
    {
        QFETCH(QVariant, page);
        QFETCH(QVariant, body);
        QFETCH(QString, line);
        QCOMPARE(core::search::headerLine(page, body), line);
    }

    // The walk reads only the opening of each body; its lines are those of the whole bodies, at
    // every kind of edge where the 70 characters end, over the whole book and over a result whose
    // rows lie apart in the file.
    void walkReadsOpeningsOnlyButListsTheWholeBodiesLines_data()
    {
        QTest::addColumn<bool>("spread");
        QTest::newRow("the whole book") << false;
        QTest::newRow("a result spread over the book") << true;
    }
    void walkReadsOpeningsOnlyButListsTheWholeBodiesLines()
    {
        QFETCH(bool, spread);
        const QString a = QStringLiteral("a");
        const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one character, two UTF-16 units
        // The lengths stand around the cut at 70: exactly 70, one or two more, blanks that
        // straddle the cut, and leading blanks that push the text far back. With 69 letters before
        // the face, the 70th UTF-16 unit is the first half of its pair; with 68 the pair just
        // fits. Empty, null and numeric bodies are there because a body need not be text.
        const QList<QVariant> bodies = {
            QStringLiteral("Short."),
            QStringLiteral("   Spaced out text.  "),
            a.repeated(69) + QStringLiteral("bc"),
            a.repeated(70),
            a.repeated(71),
            a.repeated(72) + QStringLiteral("   "),
            a.repeated(69) + QString(20, QLatin1Char(' ')) + QStringLiteral("tail"),
            a.repeated(65) + QString(10, QLatin1Char(' ')) + QStringLiteral("tail"),
            a.repeated(71) + QString(30, QLatin1Char(' ')),
            a.repeated(60) + QString(30, QLatin1Char(' ')),
            QString(200, QLatin1Char(' ')) + QStringLiteral("Text after many blanks, ") + a.repeated(80),
            QString(300, QLatin1Char(' ')) + QStringLiteral("Text after more blanks than the opening holds, ")
                + a.repeated(80),
            QString(400, QLatin1Char(' ')) + QStringLiteral("Short after blanks."),
            a.repeated(68) + face + QStringLiteral("after"),
            a.repeated(69) + face + QStringLiteral("after"),
            QString(),
            QVariant(),
            QVariant(12345),
            QVariant(1.5),
            QStringLiteral("\tTabbed, not trimmed ") + a.repeated(70),
        };
        QList<FixtureRow> rows;
        // Twenty bodies make 240 rows, below the 500 lines at which a list stops. Every third row
        // gets the note "q", which is 80 rows. As 20 is not a multiple of 3, these 80 still hold
        // each body four times; with a number of bodies divisible by 3, the spread case would meet
        // only a third of them.
        for (int i = 0; i < 3 * bodies.size() * 4; ++i)
            rows.append({i + 1, QString::number(i + 1), i / 2 + 1, bodies[i % bodies.size()],
                         i % 3 == 0 ? QVariant(QStringLiteral("q")) : QVariant()});
        testing::makeFixtureBook(testing::workBookPath(), rows);
        core::ReadingSession session;
        QString error;
        // The record set is opened only if the book was, and both calls report through the same
        // error text.
        QVERIFY2(session.openBook(testing::workBookPath(), &error) && session.openRecordSet(&error),
                 qPrintable(error));
        // Narrows the records to the rows with the note: ids 1, 4, 7 and so on, two unlisted rows
        // between each pair. The walk must then follow the result, not neighbouring rows.
        if (spread) {
            session.records().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE note LIKE '*q*'"));
            session.records().Refresh();
        }
        const core::HeadersList list = session.walkHeaders();
        QVERIFY(!list.failed);
        QStringList expected;
        for (int i = 0; i < rows.size(); ++i) {
            // The same choice as the note made above, and each line is built from the full body in
            // memory. The comparison thus sets what the walk read from the book against what
            // headerLine makes of the whole text.
            if (!spread || i % 3 == 0)
                expected << core::search::headerLine(rows[i].page, rows[i].body);
        }
        // Sizes first: the loop below indexes list.lines by the expected count, and a shorter list
        // would be read past its end.
        QCOMPARE(list.lines.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(list.lines[i], expected[i]);
    }

    void titlesAndLimit_data()
    {
        QTest::addColumn<int>("startId");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("title");
        // The list runs from the starting section to the end, so the count is 600 - start + 1: 596
        // gives 5, 102 gives 499.
        QTest::newRow("five before the end") << 596 << 5
                                             << "All headers from current page onward (5 displayed)";
        QTest::newRow("from the first of 600") << 1 << 500 << "Only 500 headers can be shown";
        // From 101 to 600 is exactly 500 sections. Nothing is left out, yet the title is the one
        // for the limit: reaching 500 lines is enough. Starting at 102, one line fewer, gives the
        // ordinary title.
        QTest::newRow("the end met at line 500") << 101 << 500 << "Only 500 headers can be shown";
        QTest::newRow("499 to the end") << 102 << 499 << "All headers from current page onward (499 displayed)";
        QTest::newRow("the last section") << 600 << 1 << "All headers from current page onward (1 displayed)";
    }
    void titlesAndLimit()
    {
        QFETCH(int, startId);
        QFETCH(int, lines);
        QFETCH(QString, title);
        QVERIFY(openPaged(testing::simpleRows(600)));
        goToId(startId);
        // Text and caption are kept from before the walk, to be compared once the list is open;
        // the text is compared again after it closes.
        const QString page = m_window->txtMain->text();
        const QString caption = m_window->windowTitle();

        frmHeaders* h = showHeaders();
        QVERIFY(h);
        QCOMPARE(h->windowTitle(), title);
        QCOMPARE(h->lstAll->count(), lines);
        QCOMPARE(h->HeaderIDs().size(), lines);
        QCOMPARE(h->HeaderIDs().first(), qint16(startId));
        // The IDs are consecutive here, so the last one follows from the first and the count: 596
        // + 5 - 1 = 600.
        QCOMPARE(h->HeaderIDs().last(), qint16(startId + lines - 1));
        // The expected page follows from two sections to a page: section 596 is on (596 + 1) / 2 =
        // 298, and section 1 on page 1.
        QCOMPARE(h->lstAll->item(0)->text(),
                 QStringLiteral(" Page: %1  Section %2 body text....").arg((startId + 1) / 2).arg(startId));
        QCOMPARE(h->lstAll->currentRow(), 0);
        QVERIFY(h->lstAll->item(0)->isSelected());

        // The walk leaves the reading position and the page as they were.
        checkFlagsCleared();
        QCOMPARE(topId(), startId);
        QCOMPARE(m_window->txtMain->text(), page);
        QCOMPARE(m_window->windowTitle(), caption);

        QTest::mouseClick(h->findChild<QPushButton*>(QStringLiteral("cmdAll")), Qt::LeftButton);
        QTRY_VERIFY(headers() == nullptr);
        QCOMPARE(topId(), startId);
        QCOMPARE(m_window->txtMain->text(), page);
        QCOMPARE(m_ui->messageTexts(), QStringList());
    }

    void queryResultListedFromItsFirstMatch()
    {
        QList<FixtureRow> rows = testing::simpleRows(600);
        QList<int> mercy;
        for (int i = 0; i < 12; ++i) {
            // Ids 40, 85, 130 and on to 535, all within the 600 rows. They are far apart, so a
            // list of neighbouring sections could not pass for the result. Ids start at 1 and the
            // list at 0, hence the id - 1 below.
            const int id = 40 + i * 45;
            mercy << id;
            rows[id - 1].body = QStringLiteral("  Mercy in section %1.").arg(id);
        }
        QVERIFY(openPaged(rows));
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        // The reading position is put in the middle of the matches. The list must nevertheless
        // begin at section 40, the first match, and not at the first one after 300.
        goToId(300);
        m_window->showQueryDialog();
        auto* q = qobject_cast<frmQuery*>(m_window->openWindow(QStringLiteral("frmQuery")));
        QVERIFY(q);
        QVERIFY(QTest::qWaitForWindowActive(q));
        q->txtQuery[0]->setText(QStringLiteral("mercy"));
        // This box asks for the headers list along with the query.
        q->chkHeader->setChecked(true);
        QTest::mouseClick(q->cmdQuery[0], Qt::LeftButton);

        // No count message: the list says it.
        QCOMPARE(m_ui->messageTexts(), QStringList());
        frmHeaders* h = headers();
        QVERIFY(h);
        QCOMPARE(h->windowTitle(), QStringLiteral("Headers from your 'Query' (12 displayed)"));
        QCOMPARE(h->lstAll->count(), 12);
        QList<int> ids;
        for (qint16 id : h->HeaderIDs())
            ids << id;
        QCOMPARE(ids, mercy);
        QCOMPARE(h->lstAll->item(0)->text(), QStringLiteral(" Page: 20  Mercy in section 40...."));
        QCOMPARE(topId(), 40);
        QVERIFY(m_window->session().flags().QueryActive);
        checkFlagsCleared();

        // The dialog is gone for good and the list is the window in front.
        QTRY_VERIFY(m_window->openWindow(QStringLiteral("frmQuery")) == nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == h, 2000);
        // A late activation or a reopened dialog would only show after pending events have run, so
        // the two checks are made again after a short wait.
        QTest::qWait(100);
        QVERIFY(m_window->openWindow(QStringLiteral("frmQuery")) == nullptr);
        QCOMPARE(QApplication::activeWindow(), h);
    }

    void queryWithoutMatchListsTheWholeBook()
    {
        QVERIFY(openPaged(testing::simpleRows(30)));
        // Section 12 is the position before the query. The list expected below has 30 lines from
        // section 1, so a query that finds nothing does not return the reader to 12.
        goToId(12);
        m_window->showQueryDialog();
        auto* q = qobject_cast<frmQuery*>(m_window->openWindow(QStringLiteral("frmQuery")));
        q->txtQuery[0]->setText(QStringLiteral("nowhere"));
        q->chkHeader->setChecked(true);
        QTest::mouseClick(q->cmdQuery[0], Qt::LeftButton);
        QCOMPARE(m_ui->messageTexts(),
                 QStringList{QStringLiteral(
                     "There were no paragraphs with the text you chose. Try other text, or less text.")});
        frmHeaders* h = headers();
        QVERIFY(h);
        QCOMPARE(h->lstAll->count(), 30);
        QCOMPARE(h->HeaderIDs().first(), qint16(1));
        QCOMPARE(h->windowTitle(), QStringLiteral("All headers from current page onward (30 displayed)"));
        QVERIFY(!m_window->session().flags().QueryActive);
    }

    void goingToASectionHappensOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("double-click") << "double-click";
        QTest::newRow("button") << "button";
        QTest::newRow("Enter in the list") << "enter";
        QTest::newRow("Enter on the dialog") << "enter on dialog";
    }
    void goingToASectionHappensOnce()
    {
        QFETCH(QString, how);
        QVERIFY(openPaged(testing::simpleRows(20), 2));
        // What one composition of the page amounts to, as a yardstick.
        QSignalSpy yardstick(m_window->txtMain, &QPlainTextEdit::textChanged);
        goToId(9);
        // The count is taken now as a number because the spy goes on counting during the later
        // moves. It must be above zero, or the comparisons below would hold even if nothing were
        // composed.
        const int once = int(yardstick.count());
        QVERIFY(once > 0);
        // Moves away from 9 again, so that going there from the list is a real change of page. The
        // list then starts at 4, which puts section 9 in row 5.
        goToId(4);

        frmHeaders* h = showHeaders();
        QVERIFY(h);
        QCOMPARE(h->HeaderIDs().first(), qint16(4));
        QVERIFY(QTest::qWaitForWindowExposed(h));
        h->lstAll->setCurrentRow(5);  // section 9
        QSignalSpy compositions(m_window->txtMain, &QPlainTextEdit::textChanged);
        if (how == QLatin1String("double-click")) {
            const QRect r = h->lstAll->visualItemRect(h->lstAll->item(5));
            // As a mouse sends it: the first click, then the second one reported as a double-click.
            QTest::mouseClick(h->lstAll->viewport(), Qt::LeftButton, {}, r.center());
            QTest::mouseDClick(h->lstAll->viewport(), Qt::LeftButton, {}, r.center());
        } else if (how == QLatin1String("button")) {
            QTest::mouseClick(h->cmdOk, Qt::LeftButton);
        } else if (how == QLatin1String("enter")) {
            QTest::keyClick(h->lstAll, Qt::Key_Return);
        } else {
            // The key goes to the dialog itself and not to the list, so it is the default button's
            // way that is tried here.
            QTest::keyClick(h, Qt::Key_Return);
        }
        QCOMPARE(topId(), 9);
        QVERIFY(m_window->txtMain->text().startsWith(QStringLiteral("Section 9 body text.\r\n\r\nSection 10")));
        QCOMPARE(int(compositions.count()), once);
        QTRY_VERIFY(headers() == nullptr);
        // Counted a second time once the window has gone, since closing it must not compose the
        // page again.
        QCOMPARE(int(compositions.count()), once);
        QCOMPARE(m_ui->messageTexts(), QStringList());
    }

    void escapeCloses()
    {
        QVERIFY(openPaged(testing::simpleRows(20)));
        goToId(6);
        const QString page = m_window->txtMain->text();
        frmHeaders* h = showHeaders();
        QVERIFY(h);
        QCOMPARE(h->cmdAll->text(), QStringLiteral("&Close"));
        QCOMPARE(h->cmdOk->text(), QStringLiteral("&Go to this text"));
        // As the default button, it is what Enter on the dialog presses.
        QVERIFY(h->cmdOk->isDefault());
        QTest::keyClick(h->lstAll, Qt::Key_Escape);
        QTRY_VERIFY(headers() == nullptr);
        QCOMPARE(topId(), 6);
        QCOMPARE(m_window->txtMain->text(), page);
    }

    void keepsItselfInFrontWithABeep()
    {
        QVERIFY(openPaged(testing::simpleRows(20)));
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        frmHeaders* h = showHeaders();
        QVERIFY(QTest::qWaitForWindowActive(h));
        QCOMPARE(m_ui->beeps, 0);
        m_window->activateWindow();
        // At least one beep, not exactly one: the window system may report the change of active
        // window more than once.
        QTRY_VERIFY_WITH_TIMEOUT(m_ui->beeps >= 1, 2000);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == h, 2000);
        QCOMPARE(headers(), h);

        // Gone by Close, it leaves the main window in front, silently.
        QTest::mouseClick(h->cmdAll, Qt::LeftButton);
        QTRY_VERIFY(headers() == nullptr);
        // Beeps up to here are allowed; the count is kept so that only those after the closing
        // matter.
        const int beeps = m_ui->beeps;
        m_window->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == m_window.get());
        QTest::qWait(100);
        QCOMPARE(m_ui->beeps, beeps);
    }

    void secondRequestOnlyBringsItToTheFront()
    {
        QVERIFY(openPaged(testing::simpleRows(10)));
        frmHeaders* h = showHeaders();
        QVERIFY(h);
        QCOMPARE(h->lstAll->count(), 10);
        goToId(5);
        // The list is not filled anew: from section 5 it would have 6 lines, but the 10 lines and
        // the title of the first request stay.
        QCOMPARE(showHeaders(), h);
        QCOMPARE(h->lstAll->count(), 10);
        QCOMPARE(h->windowTitle(), QStringLiteral("All headers from current page onward (10 displayed)"));
        // Also from the menu and the button of the main window, whoever connects them.
        QCOMPARE(m_window->findChildren<frmHeaders*>().size(), 1);
    }

    void failingWalkReturnsToTheWholeBook()
    {
        QList<FixtureRow> rows = testing::simpleRows(10);
        // This body lacks the word "Section", so the query below leaves it out and its first match
        // is section 2.
        rows[0].body = QStringLiteral("First words.");
        // The IDs are qint16, which ends at 32767, so 40000 cannot be stored and the walk fails at
        // this row, the eighth of the book.
        rows[7].id = 40000;  // too large for the list's IDs
        QVERIFY(openPaged(rows));
        // The query is set up by hand, without the dialog, so its flag has to be raised here too;
        // otherwise the later check that the flag was cleared would prove nothing.
        m_window->session().flags().QueryActive = true;
        m_window->records().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*Section*'"));
        m_window->records().Refresh();
        QCOMPARE(topId(), 2);
        goToId(5);

        frmHeaders* h = showHeaders();
        QVERIFY(h);
        // The walk started at the first match; the line of the failing section was added.
        QCOMPARE(h->lstAll->count(), 7);
        // Sections 2 to 7 give six lines with their IDs. The row with 40000 adds a seventh line
        // but no ID, so after a failure the list has one line more than it has IDs.
        QCOMPARE(h->HeaderIDs().size(), 6);
        QCOMPARE(h->windowTitle(), QStringLiteral("All Headers"));
        QVERIFY(!m_window->session().flags().QueryActive);
        checkFlagsCleared();
        // After the failure the query is dropped: all 10 records are back, and the page starts at
        // section 1, neither at the first match nor at section 5, where the reader was.
        QVERIFY(m_window->records().isWholeBook());
        QCOMPARE(m_window->records().RecordCount(), 10);
        QCOMPARE(topId(), 1);
        QVERIFY(m_window->txtMain->text().startsWith(QStringLiteral("First words.\r\n\r\n")));
    }
};

VELATHRA_TEST_MAIN(TestHeaders)
#include "tst_headers.moc"
