// Queries: the condition made of the seven texts and six joins, run against a book; and the
// query dialog driving the reading window — the count, the empty result, the refusal of an empty
// first box, a failing book, the texts kept between openings and the dialog keeping itself in
// front.

#include "core/record_set.h"
#include "core/reader_settings.h"
#include "core/settings.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "gui/search/frmQuery.h"
#include "core/search/query_text.h"
#include "test_support.h"
#include "window_support.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <memory>
#include <sqlite3.h>

using testing::FixtureRow;

namespace {

// Numbers the sections from 1 in the order of the bodies, so a test can name a section by its
// place in the list: the fourth body gets ID 4.
QList<FixtureRow> bookOf(const QStringList& bodies)
{
    QList<FixtureRow> rows;
    int i = 0;
    for (const QString& body : bodies) {
        ++i;
        rows.append({i, QString::number(i), i, body, QVariant()});
    }
    return rows;
}

// 40 sections; those in kMercyIds speak of mercy.
const QList<int> kMercyIds = {5, 7, 9, 12, 15, 18, 21, 24, 27, 30, 33, 38};

// IDs start at 1 while the list starts at 0, hence the id - 1: section 5 is rows[4]. The bodies
// say "Mercy" and the tests type "mercy", so the twelve matches also depend on letter case being
// ignored.
QList<FixtureRow> mercyBook()
{
    QList<FixtureRow> rows = testing::simpleRows(40);
    for (int id : kMercyIds)
        rows[id - 1].body = QStringLiteral("Section %1 speaks of Mercy.").arg(id);
    return rows;
}

}  // namespace

// The tests of the condition work on a book file and need no window. Those of the dialog begin
// with openPaged and then go through openDialog and press, as a reader would, and check the
// window, its records and the messages caught by m_ui.
class TestQuery : public testing::ReadingWindowTest {
    Q_OBJECT

    frmQuery* dialog() const { return qobject_cast<frmQuery*>(m_window->openWindow(QStringLiteral("frmQuery"))); }
    // Looks the dialog up by name after the click instead of keeping a pointer, so the result is
    // null when no dialog came up. When one is already open, the same dialog is returned.
    frmQuery* openDialog()
    {
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("cmdQuery_0")), Qt::LeftButton);
        return dialog();
    }
    // Searches from the dialog, since the main window has buttons of the same names. Index 0 is
    // OK, 1 is Clear Form and 2 is Cancel.
    void press(frmQuery* d, int index)
    {
        QTest::mouseClick(d->findChild<QPushButton*>(QStringLiteral("cmdQuery_%1").arg(index)), Qt::LeftButton);
    }

    // Runs the condition through the program's own record set and gives the IDs in the order the
    // records come, so the expected lists must be in that order too.
    static QList<int> idsOf(const QString& sql)
    {
        QString error;
        // A book that does not open gives -1, an ID no section has. An empty list would look like
        // a query without matches, which one of the rows expects.
        auto db = core::BookDatabase::open(testing::workBookPath(), &error);
        if (!db)
            return {-1};
        core::RecordSet rs(*db);
        rs.setRecordSource(sql);
        rs.Refresh();
        QList<int> ids;
        for (; rs.hasCurrent(); rs.MoveNext())
            ids << rs.field(QStringLiteral("ID")).toInt();
        return ids;
    }

private slots:
    // --- the condition, run against a book --------------------------------------------------

    void conditionOfTheTexts_data()
    {
        QTest::addColumn<QStringList>("texts");   // up to seven; missing ones are empty
        QTest::addColumn<QStringList>("joins");   // up to six; missing ones are AND
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("single text") << QStringList{"mercy"} << QStringList{} << QList<int>{1, 2, 5, 7};
        // AND binds first: mercy AND justice holds only in section 1, and light adds 4 and 5.
        QTest::newRow("mercy AND justice OR light")
            << QStringList{"mercy", "justice", "light"} << QStringList{"AND", "OR"} << QList<int>{1, 4, 5};
        // Left to right this would be (mercy OR justice) AND light: only section 5.
        QTest::newRow("AND before OR")
            << QStringList{"mercy", "justice", "light"} << QStringList{"OR", "AND"} << QList<int>{1, 2, 5, 7};
        // The empty second row takes its AND with it: mercy OR light.
        QTest::newRow("empty row between texts")
            << QStringList{"mercy", "", "light"} << QStringList{"AND", "OR"} << QList<int>{1, 2, 4, 5, 7};
        // Join k stands before text k + 1, so the OR at index 5 belongs to the seventh box. The
        // five ANDs go with the empty boxes, leaving light OR zeta: 4 and 5, then 9.
        QTest::newRow("seventh box") << QStringList{"light", "", "", "", "", "", "zeta"}
                                     << QStringList{"AND", "AND", "AND", "AND", "AND", "OR"}
                                     << QList<int>{4, 5, 9};
        // No joins are given, so the AND filled in beforehand stands before the seventh box. Of
        // the light sections 4 and 5, only 5 has mercy.
        QTest::newRow("seventh box joined by AND") << QStringList{"light", "", "", "", "", "", "mercy"}
                                                   << QStringList{} << QList<int>{5};
        QTest::newRow("apostrophe") << QStringList{"Lord's"} << QStringList{} << QList<int>{7};
        QTest::newRow("double quotes") << QStringList{"\"peace\""} << QStringList{} << QList<int>{8};
        // If the quote ended the literal, the rest would become a second condition that fits every
        // body. Taken as plain text, it is found in no section.
        QTest::newRow("quote closing the literal")
            << QStringList{"x' OR body LIKE '*"} << QStringList{} << QList<int>{};
        // The leading blank counts: "a love here" has it, "glove" does not. The next row drops the
        // blank and finds both.
        QTest::newRow("not trimmed") << QStringList{" love"} << QStringList{} << QList<int>{10};
        QTest::newRow("without the blank") << QStringList{"love"} << QStringList{} << QList<int>{10, 11};
        // Blanks alone are a text and not an empty box. Two in a row occur only in section 12.
        QTest::newRow("only blanks") << QStringList{"  "} << QStringList{} << QList<int>{12};
        // The question mark stands for one character, so l?ght finds light.
        QTest::newRow("pattern characters") << QStringList{"l?ght"} << QStringList{} << QList<int>{4, 5};
        // Two texts with the default AND: mercy is in 1, 2, 5 and 7, justice in 1 and 3, so only
        // section 1 has both.
        QTest::newRow("letter case") << QStringList{"MERCY", "JUSTICE"} << QStringList{} << QList<int>{1};
    }
    void conditionOfTheTexts()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, joins);
        QFETCH(QList<int>, expected);
        // The bodies get IDs 1 to 12 in this order. Adding one anywhere but at the end shifts the
        // expected IDs of the rows above.
        testing::makeFixtureBook(testing::workBookPath(),
                                 bookOf({"mercy and justice", "mercy alone", "justice alone", "light alone",
                                         "mercy, light", "nothing", "the Lord's mercy", "say \"peace\" now",
                                         "zeta at the end", "a love here", "glove", "two  blanks"}));
        core::search::QueryTextArray t;
        core::search::QueryJoinArray j;
        // Every join gets a word before the row's own are laid over it, because the rows leave out
        // those that are AND.
        j.fill(QStringLiteral("AND"));
        for (int i = 0; i < texts.size(); ++i)
            t[size_t(i)] = texts.at(i);
        for (int k = 0; k < joins.size(); ++k)
            j[size_t(k)] = joins.at(k);
        const QString sql = core::search::MakeSQLString(t, j);
        QVERIFY(sql.startsWith(QStringLiteral("SELECT * FROM tblMain WHERE ")));
        // Without parentheses the grouping rests on SQL's own precedence, AND before OR. No text
        // in the rows may contain a parenthesis, or this check would fail on the text itself.
        QVERIFY(!sql.contains(QLatin1Char('(')));
        QCOMPARE(idsOf(sql), expected);
    }

    // A text in a later box does not make up for an empty first one: the answer is an empty string
    // and not a query on the second text.
    void emptyFirstTextMakesNoQuery()
    {
        core::search::QueryTextArray t;
        t[1] = QStringLiteral("mercy");
        core::search::QueryJoinArray j;
        j.fill(QStringLiteral("AND"));
        QCOMPARE(core::search::MakeSQLString(t, j), QString());
    }

    // --- the dialog and the reading window --------------------------------------------------

    void dialogControls()
    {
        QVERIFY(openPaged(mercyBook()));
        frmQuery* d = openDialog();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Query to view only certain paragraphs"));
        QCOMPARE(d->famQuery->title(), QStringLiteral("Enter text(s) to search for"));
        QCOMPARE(d->chkHeader->text(), QStringLiteral("View results in a header index (Like a list)"));
        QVERIFY(!d->chkHeader->isChecked());
        for (int i = 0; i < 7; ++i)
            QVERIFY(d->findChild<QLineEdit*>(QStringLiteral("txtQuery_%1").arg(i)));
        for (int k = 0; k < 6; ++k) {
            // The boxes and joins are found by object name here and through the arrays in other
            // tests, so both the names and the indexes have to stay.
            auto* join = d->findChild<QComboBox*>(QStringLiteral("cboAndOr_%1").arg(k));
            QVERIFY(join);
            QCOMPARE(join->count(), 2);
            QCOMPARE(join->itemText(0), QStringLiteral("AND"));
            QCOMPARE(join->itemText(1), QStringLiteral("OR"));
            QVERIFY(!join->isEditable());
        }
        QCOMPARE(d->cmdQuery[0]->text(), QStringLiteral("&OK"));
        QCOMPARE(d->cmdQuery[1]->text(), QStringLiteral("Clear &Form"));
        QCOMPARE(d->cmdQuery[2]->text(), QStringLiteral("&Cancel"));
        QVERIFY(d->cmdQuery[0]->isDefault());
        // A second request brings the same dialog forward.
        QCOMPARE(openDialog(), d);
    }

    void twelveMatchesAreCountedAndRead()
    {
        QVERIFY(openPaged(mercyBook()));
        // Starts away from the first section and on one without mercy, so that section 5 on top
        // later can only come from the query.
        m_window->records().FindFirst(QStringLiteral("ID = 20"));
        frmQuery* d = openDialog();
        QVERIFY(d);
        d->txtQuery[0]->setText(QStringLiteral("mercy"));
        press(d, 0);

        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages.first().text,
                 QStringLiteral("Query Results:\r\n\r\nThere were 12 paragraph/sections found.\r\n\r\n"
                                "To see a nice list of their headers choose the VIEW menu then the HEADERS INDEX "
                                "option."));
        QCOMPARE(m_ui->messages.first().title, QStringLiteral("Velathra"));
        // The dialog need not be gone the moment press returns, so this lets events run until it
        // is.
        QTRY_VERIFY(dialog() == nullptr);
        QVERIFY(m_window->session().flags().QueryActive);
        QCOMPARE(m_window->records().RecordCount(), 12);
        QCOMPARE(topId(), 5);
        // Section 7 follows section 5 directly: the page is composed from the records of the
        // result, not from neighbours in the book.
        QVERIFY(m_window->txtMain->text().startsWith(QStringLiteral("Section 5 speaks of Mercy.\r\n\r\nSection 7 speaks")));
        QCOMPARE(m_window->txtFind->text(), QStringLiteral("mercy"));
        QCOMPARE(frmQuery::QueryTexts[0], QStringLiteral("mercy"));

        // Find looks among the result only.
        m_window->txtFind->setText(QStringLiteral("Section"));
        // This button goes to the last match. It stops at 38, the last section of the result,
        // though the book goes on to 40.
        QTest::mouseClick(m_window->cmdFind[3], Qt::LeftButton);
        QCOMPARE(topId(), 38);

        // The whole book again, from its first section; the find box keeps its text.
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("cmdQuery_1")), Qt::LeftButton);
        QVERIFY(!m_window->session().flags().QueryActive);
        QVERIFY(m_window->records().isWholeBook());
        QCOMPARE(m_window->records().RecordCount(), 40);
        QCOMPARE(topId(), 1);
        QCOMPARE(m_window->txtFind->text(), QStringLiteral("Section"));
    }

    // The count is told with the last section of the result current (the move that completes
    // the count composes its page, with the first text already in the find box); then the
    // result is read from its first section.
    void theCountIsToldOverTheLastPageOfTheResult()
    {
        QVERIFY(openPaged(mercyBook()));
        m_window->records().FindFirst(QStringLiteral("ID = 20"));
        frmQuery* d = openDialog();
        QVERIFY(d);
        d->txtQuery[0]->setText(QStringLiteral("mercy"));
        QString pageBehind;
        QString selectedBehind;
        int idBehind = 0;
        // The handler runs while the message is being shown, so it records what the reader sees
        // behind it. It only takes copies; the checks wait until press has returned.
        m_ui->onMessage = [this, &pageBehind, &selectedBehind, &idBehind](const testing::ShownMessage&) {
            pageBehind = m_window->txtMain->text();
            selectedBehind = m_window->txtMain->selText();
            idBehind = topId();
        };
        press(d, 0);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(idBehind, 38);
        QVERIFY2(pageBehind.startsWith(QStringLiteral("Section 38 speaks of Mercy.")), qPrintable(pageBehind));
        // The selection has the capital of the body, not the small letter that was typed.
        QCOMPARE(selectedBehind, QStringLiteral("Mercy"));
        QCOMPARE(topId(), 5);
        QVERIFY2(m_window->txtMain->text().startsWith(QStringLiteral("Section 5 speaks of Mercy.\r\n\r\nSection 7 speaks")),
                 qPrintable(m_window->txtMain->text()));
        QCOMPARE(m_window->txtMain->selText(), QStringLiteral("Mercy"));
    }

    void emptyResultReturnsToTheWholeBook()
    {
        QVERIFY(openPaged(mercyBook()));
        // Leaves section 1 first, so that the check below shows the whole book being read from its
        // start and not from the earlier place.
        m_window->records().FindFirst(QStringLiteral("ID = 20"));
        frmQuery* d = openDialog();
        d->txtQuery[0]->setText(QStringLiteral("nowhere"));
        press(d, 0);
        QCOMPARE(m_ui->messageTexts(),
                 QStringList{QStringLiteral(
                     "There were no paragraphs with the text you chose. Try other text, or less text.")});
        QTRY_VERIFY(dialog() == nullptr);
        QVERIFY(!m_window->session().flags().QueryActive);
        QVERIFY(m_window->records().isWholeBook());
        QCOMPARE(m_window->records().RecordCount(), 40);
        QCOMPARE(topId(), 1);
        QVERIFY(m_window->txtMain->text().startsWith(QStringLiteral("Section 1 body text.")));
    }

    void emptyFirstBoxIsRefused()
    {
        QVERIFY(openPaged(mercyBook()));
        // The first box must be empty here. The dialog fills its boxes from the static QueryTexts,
        // so texts of an earlier test must not remain in them when this one starts.
        frmQuery* d = openDialog();
        d->txtQuery[1]->setText(QStringLiteral("mercy"));
        press(d, 0);
        QCOMPARE(m_ui->messageTexts(),
                 QStringList{QStringLiteral("Please enter some text to look for in at least the first text box.")});
        QCOMPARE(m_ui->messages.first().title, QStringLiteral("Pellucan"));
        // The dialog stays open after the refusal, so the reader can fill in the first box and
        // press OK again.
        QCOMPARE(dialog(), d);
        QVERIFY(d->isVisible());
        QVERIFY(!m_window->session().flags().QueryActive);
        QVERIFY(m_window->records().isWholeBook());
    }

    void failingQueryKeepsTheWindowUsable()
    {
        QVERIFY(openPaged(mercyBook()));
        frmQuery* d = openDialog();
        d->txtQuery[0]->setText(QStringLiteral("mercy"));
        // Taking the table away under the open book makes the query fail in the database itself,
        // after the dialog has accepted the text.
        testing::renameTable("tblMain", "tblAway");
        press(d, 0);
        // The name is put back before the first check, since a failing check leaves the test at
        // once. The second try below needs the table too.
        testing::renameTable("tblAway", "tblMain");

        QCOMPARE(m_ui->messages.size(), 1);
        const QString text = m_ui->messages.first().text;
        QVERIFY2(text.startsWith(QStringLiteral("Error in Displaying Query: \n\n")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("no such table")), qPrintable(text));
        QCOMPARE(m_ui->messages.first().title, QStringLiteral("Pellucan"));
        QCOMPARE(dialog(), d);
        QVERIFY(d->isVisible());
        // The flag is set although the records are still the 40 of the whole book, so after a
        // failure it does not tell what the record set holds.
        QVERIFY(m_window->session().flags().QueryActive);
        QCOMPARE(m_window->txtFind->text(), QString());  // the find box keeps what it held
        // An override cursor applies to the whole application, so one left behind by the failed
        // run would stay over every window.
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // The rows read before the failure are still there to read.
        QCOMPARE(m_window->records().RecordCount(), 40);
        m_window->records().MoveNext();
        QCOMPARE(topId(), 2);
        QVERIFY(m_window->txtMain->text().startsWith(QStringLiteral("Section 2 body text.")));

        // And another try works.
        m_ui->clear();
        // The open dialog still holds its text, so OK alone repeats the query. The messages were
        // cleared first so that the count of one refers to this try.
        press(d, 0);
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages.first().text.contains(QStringLiteral("There were 12 paragraph/sections")));
        QCOMPARE(m_window->records().RecordCount(), 12);
    }

    void textsAreKeptBetweenOpenings()
    {
        QVERIFY(openPaged(mercyBook()));
        frmQuery* d = openDialog();
        for (int i = 0; i < 7; ++i)
            d->txtQuery[i]->setText(QStringLiteral("text %1").arg(i));
        // Index 1 is OR. The joins and the header box are moved off their defaults to show below
        // that, unlike the texts, they are not kept.
        for (QComboBox* join : d->cboAndOr)
            join->setCurrentIndex(1);
        d->chkHeader->setChecked(true);
        press(d, 2);
        QTRY_VERIFY(dialog() == nullptr);
        QVERIFY(m_window->records().isWholeBook());

        // The first dialog is gone, so its pointer must not be used again; this is a new one,
        // filled from the kept texts.
        d = openDialog();
        QVERIFY(d);
        for (int i = 0; i < 7; ++i)
            QCOMPARE(d->txtQuery[i]->text(), QStringLiteral("text %1").arg(i));
        for (QComboBox* join : d->cboAndOr)
            QCOMPARE(join->currentText(), QStringLiteral("AND"));
        QVERIFY(!d->chkHeader->isChecked());

        press(d, 1);
        QCOMPARE(dialog(), d);
        for (QLineEdit* text : d->txtQuery)
            QVERIFY(text->text().isEmpty());
        // Clear Form sets the joins to OR, while a newly opened dialog has them at AND.
        for (QComboBox* join : d->cboAndOr)
            QCOMPARE(join->currentText(), QStringLiteral("OR"));

        // Closed from its frame, the dialog keeps the texts as they are then.
        d->txtQuery[3]->setText(QStringLiteral("kept"));
        d->close();
        QTRY_VERIFY(dialog() == nullptr);
        QCOMPARE(frmQuery::QueryTexts[3], QStringLiteral("kept"));
        // Closing stores all the boxes, the emptied ones too: the "text 0" kept by the earlier
        // Cancel is replaced by nothing.
        QCOMPARE(frmQuery::QueryTexts[0], QString());
    }

    void dialogKeepsItselfInFront()
    {
        QVERIFY(openPaged(mercyBook()));
        // Each window must really be active before the next step, or the later activation of the
        // main window would be no change and the dialog would have nothing to answer.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        frmQuery* d = openDialog();
        QVERIFY(QTest::qWaitForWindowActive(d));
        d->txtQuery[0]->setText(QStringLiteral("mercy"));
        d->txtQuery[6]->setText(QStringLiteral("seventh"));
        d->cboAndOr[2]->setCurrentIndex(1);

        m_window->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == d, 2000);
        QCOMPARE(dialog(), d);
        QCOMPARE(d->txtQuery[0]->text(), QStringLiteral("mercy"));
        QCOMPARE(d->txtQuery[6]->text(), QStringLiteral("seventh"));
        // The join was set to OR above. When the dialog comes back in front it keeps its texts,
        // but its joins return to AND.
        QCOMPARE(d->cboAndOr[2]->currentText(), QStringLiteral("AND"));

        // Once Cancel has closed it, the main window may stay in front.
        press(d, 2);
        QTRY_VERIFY(dialog() == nullptr);
        m_window->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == m_window.get());
        // Gives a late return of the dialog time to happen; checked at once, its absence would
        // prove little.
        QTest::qWait(100);
        QVERIFY(dialog() == nullptr);
        QCOMPARE(QApplication::activeWindow(), m_window.get());
    }

    void aRunIsNotUndoneByTheDialogComingBack()
    {
        QVERIFY(openPaged(mercyBook()));
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        frmQuery* d = openDialog();
        QVERIFY(QTest::qWaitForWindowActive(d));
        d->txtQuery[0]->setText(QStringLiteral("mercy"));
        press(d, 0);
        QTRY_VERIFY(dialog() == nullptr);
        m_window->activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == m_window.get());
        QTest::qWait(100);
        QVERIFY(dialog() == nullptr);
        // Activating the main window after the run leaves the result in place: still the 12
        // sections, not the 40 of the book.
        QCOMPARE(m_window->records().RecordCount(), 12);
    }
};

// The test class is defined in this source file, so the moc output is included after it; without
// that its meta-object code would be missing at link time.
VELATHRA_TEST_MAIN(TestQuery)
#include "tst_query.moc"
