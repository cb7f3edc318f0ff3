// The section list and the page dialog: where each jump lands, the pages tried when the page
// asked for is empty, the range check of typed pages, and the rules of the query mode, the
// program's own selections and the dialog that keeps the activation.

#include "test_support.h"
#include "window_support.h"
#include "scripted_services.h"

#include "core/book_database.h"
#include "core/settings.h"
#include "gui/commands/frmGoto.h"
#include "gui/platform/text_box.h"
#include "gui/platform/units.h"
#include "gui/reading/main_window.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

using testing::FixtureRow;

namespace {

// Pages 57, 58 and 100 to 110 have no section; page 12 has two. Every row's body names its page.
QList<FixtureRow> bookRows()
{
    QList<FixtureRow> rows;
    int id = 0;
    for (int page = 1; page <= core::kPageCount; ++page) {
        if (page == 57 || page == 58 || (page >= 100 && page <= 110))
            continue;
        // Page 12 yields two rows and the skipped pages none, so ids drift from page numbers:
        // equal up to page 11, page + 1 from 13 to 56, page - 1 from 59 to 99, and page - 12 from
        // 111 on. Page 320 is therefore row 308. The ids expected in acceptedPages_data rest on
        // this, so changing the gaps means recounting them.
        const int count = page == 12 ? 2 : 1;
        for (int c = 0; c < count; ++c) {
            ++id;
            // The second value comes back as the field roman. Rows numbered above
            // core::kSectionCount get a null there, so the book holds rows that can be reached by
            // page but have no number for the section list.
            rows.append({id, id <= core::kSectionCount ? QVariant(QString::number(id)) : QVariant(), page,
                         QStringLiteral("Section %1 on page %2.").arg(id).arg(page), QVariant()});
        }
    }
    return rows;
}

// Reads the record set and not the text pane, so a test that needs both to agree has to check
// txtMain as well. A missing value would come out as 0, which no row uses because ids start at 1.
int currentId(frmMain* w)
{
    return w->records().field(QStringLiteral("ID")).toInt();
}

int currentPage(frmMain* w)
{
    return w->records().field(QStringLiteral("page")).toInt();
}

// The dialog is looked up by object name among the main window's children, so it has to stay a
// child under that name. The result is null when none is found, and callers check it or fail
// later.
frmGoto* openPageDialog(frmMain* w)
{
    w->showGotoPage();
    return w->findChild<frmGoto*>(QStringLiteral("frmGoto"));
}

// The box opens showing "1", so the old text is cleared before the keys are sent. An empty text
// sends no key and leaves the box empty, which the "empty" row of rangeMessage depends on.
void typePage(frmGoto* dialog, const QString& text)
{
    QLineEdit* edit = dialog->cmbPage->lineEdit();
    edit->clear();
    QTest::keyClicks(edit, text);
}

// Moves the book to a known place through the page dialog, so that a jump that must not move
// anything has something to keep.
bool startAtPage(frmMain* w, int page)
{
    // QPointer turns null by itself when the dialog is destroyed. A plain pointer would dangle
    // after the click on Go and could not be used to wait for the end of the window.
    QPointer<frmGoto> dialog = openPageDialog(w);
    if (!dialog)
        return false;
    typePage(dialog, QString::number(page));
    dialog->cmdGoto[0]->click();
    // A closed window goes at the next turn of the event loop; the next request makes a new one.
    if (!QTest::qWaitFor([&] { return dialog.isNull(); }))
        return false;
    // The page has to be exactly the one asked for. A jump that widened counts as a failure: 57
    // would land on 59 and return false, so callers must name a page that has a section.
    return currentPage(w) == page;
}

// Compared with the whole message text, so any change of wording or of the last page number in the
// dialog has to be made here too.
const QString kRangeMessage = QStringLiteral("Please enter or choose a number between 1 and 320");
const QString kQueryRefusal =
    QStringLiteral("You can't use this tool in a query. Press the UnQuery button if need be.");

}  // namespace

// The tests count messages and beeps from zero, so m_ui has to start empty for every test and
// every data row. Each test opens its own window and checks the pointer before using it.
class TestNavigation : public testing::ReadingWindowTest {
    Q_OBJECT

    // The reading window on the book of these tests, as the program starts it.
    frmMain* open() { return openOn(bookRows(), testing::ReadingWindow::Wait::Nothing); }

private slots:
    void leadingNumber_data();
    void leadingNumber();

    void pageDialogAsItOpens();
    void pageJumpWidensToTheNextPageWithASection();
    void pageJumpThroughElevenEmptyPagesChangesNothing();
    void rangeMessage_data();
    void rangeMessage();
    void acceptedPages_data();
    void acceptedPages();
    void typedPageWithBlanksAndEnter();
    void cancelAndEscapeCloseWithoutMoving();
    void pageDialogDuringQuerySearchesTheQueryResult();
    void deactivationBeepsAndTakesTheActivationBack();

    void sectionListJumps();
    void sectionListSilentWhileListsUpdating();
    void sectionListRefusesDuringQuery();
};

// The rules the rows pin down: blanks or a tab in front are skipped, the longest number at the
// start is taken, the rest is ignored, and a text with no number at its start gives 0. No row
// expects an error, so the range check has to catch the zero.
void TestNavigation::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    QTest::newRow("empty") << QString() << 0.0;
    QTest::newRow("blanks") << QStringLiteral("   ") << 0.0;
    QTest::newRow("letters") << QStringLiteral("abc") << 0.0;
    QTest::newRow("plain") << QStringLiteral("57") << 57.0;
    QTest::newRow("blanks around") << QStringLiteral("  12  ") << 12.0;
    QTest::newRow("tab before") << QStringLiteral("\t9") << 9.0;
    QTest::newRow("trailing text") << QStringLiteral("12abc") << 12.0;
    QTest::newRow("negative") << QStringLiteral("-3") << -3.0;
    QTest::newRow("plus sign") << QStringLiteral("+8") << 8.0;
    QTest::newRow("fraction") << QStringLiteral("12.5") << 12.5;
    QTest::newRow("leading point") << QStringLiteral(".5") << 0.5;
    QTest::newRow("exponent") << QStringLiteral("3e2") << 300.0;
    // An "e" with no digits after it is no exponent; the number ends before it and 12 remains.
    QTest::newRow("exponent without digits") << QStringLiteral("12e") << 12.0;
    // A blank ends the number once digits have begun, so the result is 1 and not 12.
    QTest::newRow("blank inside") << QStringLiteral("1 2") << 1.0;
    QTest::newRow("sign alone") << QStringLiteral("-") << 0.0;
}

void TestNavigation::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    // QCOMPARE allows doubles a tiny relative difference, but against an expected 0.0 only an
    // exact zero passes.
    QCOMPARE(core::commands::leadingNumber(text), value);
}

void TestNavigation::pageDialogAsItOpens()
{
    frmMain* w = open();
    QVERIFY(w);
    frmGoto* dialog = openPageDialog(w);
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Go to page..."));
    // The dialog does not block the main window by modality. It keeps the activation by reacting
    // when it loses it, which deactivationBeepsAndTakesTheActivationBack covers.
    QVERIFY(!dialog->isModal());
    // The frame is measured, title bar and borders included, not just the client area. The
    // expected size is given in twips, 1440 to the inch, and goes through the program's own
    // conversion so that it follows the same rounding.
    QCOMPARE(dialog->frameGeometry().width(), platform::twipsToPixels(2580));
    QCOMPARE(dialog->frameGeometry().height(), platform::twipsToPixels(1230));
    QComboBox* box = dialog->findChild<QComboBox*>(QStringLiteral("cmbPage"));
    QCOMPARE(box, dialog->cmbPage);
    QVERIFY(box->isEditable());
    QCOMPARE(box->count(), 320);
    QCOMPARE(box->itemText(0), QStringLiteral("1"));
    QCOMPARE(box->itemText(319), QStringLiteral("320"));
    QCOMPARE(box->currentText(), QStringLiteral("1"));
    QCOMPARE(box->accessibleName(), QStringLiteral("Page number"));
    auto* go = dialog->findChild<QPushButton*>(QStringLiteral("cmdGoto_0"));
    auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cmdGoto_1"));
    QVERIFY(go && cancel);
    QCOMPARE(go->text(), QStringLiteral("&Go!"));
    QCOMPARE(cancel->text(), QStringLiteral("&Cancel"));
    // Being the default button is what lets Enter in the page box stand for a click on Go.
    QVERIFY(go->isDefault());
    QVERIFY(go->geometry().right() < cancel->geometry().left());
    QVERIFY(box->geometry().bottom() < go->geometry().top());

    // A second request brings the open dialog forward instead of making another.
    w->showGotoPage();
    QCOMPARE(w->findChildren<frmGoto*>().size(), 1);
}

void TestNavigation::pageJumpWidensToTheNextPageWithASection()
{
    frmMain* w = open();
    QVERIFY(w);
    QPointer<frmGoto> dialog = openPageDialog(w);
    QVERIFY(dialog);
    typePage(dialog, QStringLiteral("57"));
    dialog->cmdGoto[0]->click();

    // Pages 57 and 58 are tried and found empty, then 59 is taken, whose only section has id 58.
    QCOMPARE(currentPage(w), 59);
    QVERIFY(w->txtMain->text().startsWith(QStringLiteral("Section %1 on page 59.").arg(currentId(w))));
    // The empty pages tried on the way report nothing.
    QVERIFY2(m_ui->messages.isEmpty(), qPrintable(m_ui->messageTexts().join(QLatin1Char('|'))));
    // The flag marks a jump in progress and has to be cleared on every way out: after a landing,
    // after a search that finds nothing, and after a refused number.
    QVERIFY(!w->session().flags().PageJumpActive);
    QTRY_VERIFY(dialog.isNull());
}

void TestNavigation::pageJumpThroughElevenEmptyPagesChangesNothing()
{
    frmMain* w = open();
    QVERIFY(w);
    QVERIFY(startAtPage(w, 30));
    const int before = currentId(w);
    const QString page = w->txtMain->text();

    // Pages 100 to 110 are empty; page 111, the twelfth, is not tried.
    QPointer<frmGoto> dialog = openPageDialog(w);
    QVERIFY(dialog);
    typePage(dialog, QStringLiteral("100"));
    dialog->cmdGoto[0]->click();

    // A search covers the page asked for and the ten after it, here 100 to 110. One page more
    // would find section 99 on page 111 and move the book, so this catches a limit that is off by
    // one. Finding nothing gives no message, and the dialog closes as after a successful jump.
    QCOMPARE(currentId(w), before);
    QCOMPARE(w->txtMain->text(), page);
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(!w->session().flags().PageJumpActive);
    QTRY_VERIFY(dialog.isNull());
}

// The check is made on the number as typed, before the fraction is cut. So 320.5 is refused
// although its whole part is 320, and 0.5 is refused for being below 1. "page 5" starts with a
// letter, counts as 0 and is refused as well.
void TestNavigation::rangeMessage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << QString();
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("negative") << QStringLiteral("-3");
    QTest::newRow("past the last page") << QStringLiteral("321");
    QTest::newRow("no number") << QStringLiteral("page 5");
    QTest::newRow("below one") << QStringLiteral("0.5");
    QTest::newRow("just past the last page") << QStringLiteral("320.5");
}

void TestNavigation::rangeMessage()
{
    QFETCH(QString, typed);
    frmMain* w = open();
    QVERIFY(w);
    QVERIFY(startAtPage(w, 30));
    const int before = currentId(w);

    QPointer<frmGoto> dialog = openPageDialog(w);
    QVERIFY(dialog);
    typePage(dialog, typed);
    dialog->cmdGoto[0]->click();

    // Exactly one message also proves that the jump to page 30 during the set-up raised none.
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, kRangeMessage);
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
    QCOMPARE(m_ui->messages[0].icon, platform::Icon::Information);
    QCOMPARE(currentId(w), before);
    QVERIFY(!w->session().flags().PageJumpActive);
    // The dialog stays open for another try, with the typed text still there.
    QTest::qWait(20);
    // The short wait before this gives a deletion still pending in the event loop time to run.
    // Without it, a dialog that was already closing would still look alive here.
    QVERIFY(!dialog.isNull());
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->cmbPage->currentText(), typed);
}

void TestNavigation::acceptedPages_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("id");
    // Page 12 holds sections 12 and 13: the jump lands on the first.
    QTest::newRow("first page") << QStringLiteral("1") << 1 << 1;
    // Of the 320 pages 13 are empty and one holds two sections, which makes 320 - 13 + 1 = 308
    // rows, the last on page 320.
    QTest::newRow("last page") << QStringLiteral("320") << 320 << 308;
    QTest::newRow("two sections on the page") << QStringLiteral("12") << 12 << 12;
    QTest::newRow("fraction cut to its whole part") << QStringLiteral("12.5") << 12 << 12;
    QTest::newRow("text after the number") << QStringLiteral("14th") << 14 << 15;
}

void TestNavigation::acceptedPages()
{
    QFETCH(QString, typed);
    QFETCH(int, page);
    QFETCH(int, id);
    frmMain* w = open();
    QVERIFY(w);
    // The book starts on section 1, so without leaving it first the "first page" row would pass
    // even if the jump did nothing.
    QVERIFY(startAtPage(w, 30));

    QPointer<frmGoto> dialog = openPageDialog(w);
    QVERIFY(dialog);
    typePage(dialog, typed);
    dialog->cmdGoto[0]->click();

    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(currentPage(w), page);
    QCOMPARE(currentId(w), id);
    QTRY_VERIFY(dialog.isNull());
}

void TestNavigation::typedPageWithBlanksAndEnter()
{
    frmMain* w = open();
    QVERIFY(w);
    QPointer<frmGoto> dialog = openPageDialog(w);
    QVERIFY(dialog);
    typePage(dialog, QStringLiteral(" 12 "));
    // The key goes to the line edit inside the combo box, where a reader's caret would be, and not
    // to the button.
    QTest::keyClick(dialog->cmbPage->lineEdit(), Qt::Key_Return);

    QVERIFY(m_ui->messages.isEmpty());
    QCOMPARE(currentPage(w), 12);
    QCOMPARE(currentId(w), 12);
    QTRY_VERIFY(dialog.isNull());
}

void TestNavigation::cancelAndEscapeCloseWithoutMoving()
{
    frmMain* w = open();
    QVERIFY(w);
    QVERIFY(startAtPage(w, 30));
    const int before = currentId(w);

    QPointer<frmGoto> dialog = openPageDialog(w);
    QVERIFY(dialog);
    typePage(dialog, QStringLiteral("200"));
    dialog->cmdGoto[1]->click();
    QTRY_VERIFY(dialog.isNull());
    // Page 200 has a section, so a jump carried out by mistake would show as a changed id. The old
    // dialog must be gone before the next request, or the Escape part would run on the window that
    // Cancel had closed.
    QCOMPARE(currentId(w), before);

    dialog = openPageDialog(w);
    QVERIFY(dialog);
    typePage(dialog, QStringLiteral("200"));
    QTest::keyClick(dialog->cmbPage->lineEdit(), Qt::Key_Escape);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(currentId(w), before);
    QVERIFY(m_ui->messages.isEmpty());
    QVERIFY(!w->session().flags().PageJumpActive);
}

void TestNavigation::pageDialogDuringQuerySearchesTheQueryResult()
{
    frmMain* w = open();
    QVERIFY(w);
    // Only the sections on pages 50 to 59 are in the result.
    w->records().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*on page 5#.'"));
    // The new record source is put to use by the Refresh, and its result is checked so that a
    // failed reload stops the test before old records are compared. The pattern's # stands for one
    // digit, so page 5 itself is left out and the result starts on page 50.
    QVERIFY(w->runRecordOperation([&] { w->records().Refresh(); }));
    // The test sets the record source directly, so it has to switch the query mode on itself.
    w->session().flags().QueryActive = true;
    QCOMPARE(currentPage(w), 50);

    // Page 57 is empty in the book; 59 is in the result and within reach.
    QPointer<frmGoto> dialog = openPageDialog(w);
    typePage(dialog, QStringLiteral("57"));
    dialog->cmdGoto[0]->click();
    QCOMPARE(currentPage(w), 59);

    // Pages 20 to 30 hold no section of the result: nothing moves.
    dialog = openPageDialog(w);
    typePage(dialog, QStringLiteral("20"));
    dialog->cmdGoto[0]->click();
    QCOMPARE(currentPage(w), 59);

    // Pages 40 to 50: only page 50 holds one, and it is reached.
    dialog = openPageDialog(w);
    typePage(dialog, QStringLiteral("40"));
    dialog->cmdGoto[0]->click();
    // Page 50 is the eleventh and last page tried from 40. It lies before page 59, where the book
    // stood, so the search starts from the typed page and not from the current record.
    QCOMPARE(currentPage(w), 50);
    QVERIFY(m_ui->messages.isEmpty());
    // The jumps searched within the result and did not bring the whole book back.
    QVERIFY(!w->records().isWholeBook());
}

void TestNavigation::deactivationBeepsAndTakesTheActivationBack()
{
    frmMain* w = open();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QPointer<frmGoto> dialog = openPageDialog(w);
    QVERIFY(dialog);
    // The dialog has to hold the activation before it can lose it. Without this wait the main
    // window might still be active, and activating it again would cause no change and no beep.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(m_ui->beeps, 0);

    w->activateWindow();
    QTRY_COMPARE(m_ui->beeps, 1);
    QTRY_VERIFY(dialog->isActiveWindow());
    QVERIFY(!dialog.isNull());

    // Once the dialog is closed the main window keeps the activation in peace.
    dialog->cmdGoto[1]->click();
    QTRY_VERIFY(dialog.isNull());
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::qWait(20);
    // Still one beep: neither closing the dialog nor activating the main window afterwards added
    // another. The pause before this leaves time for a late one to arrive.
    QCOMPARE(m_ui->beeps, 1);
}

void TestNavigation::sectionListJumps()
{
    frmMain* w = open();
    QVERIFY(w);
    // The list has 237 entries although the book has 308 rows. Entry i stands for section i + 1,
    // so index 236 is section 237.
    QCOMPARE(w->cmbGoto->count(), 237);
    QCOMPARE(w->cmbGoto->currentText(), QStringLiteral("1"));
    QVERIFY(!w->cmbGoto->isEditable());
    QCOMPARE(currentId(w), 1);

    w->cmbGoto->setCurrentIndex(236);
    QCOMPARE(w->records().field(QStringLiteral("roman")).toString(), QStringLiteral("237"));
    QVERIFY(w->txtMain->text().startsWith(QStringLiteral("Section 237 on page ")));

    // Each step of the arrow keys through the closed list jumps.
    w->cmbGoto->setFocus();
    QTest::keyClick(w->cmbGoto, Qt::Key_Up);
    // The keys go to the list while it is closed. Up from index 236 selects 235, which is section
    // 236, and the record follows without the list being opened or confirmed.
    QCOMPARE(w->records().field(QStringLiteral("roman")).toString(), QStringLiteral("236"));
    QTest::keyClick(w->cmbGoto, Qt::Key_Up);
    QCOMPARE(w->records().field(QStringLiteral("roman")).toString(), QStringLiteral("235"));
    QVERIFY(m_ui->messages.isEmpty());
}

void TestNavigation::sectionListSilentWhileListsUpdating()
{
    frmMain* w = open();
    QVERIFY(w);
    w->session().flags().ListsUpdating = true;
    // Index 99 would be section 100 on page 112. The list shows it, but while ListsUpdating is set
    // the change is taken as the program's own and the record stays on section 1.
    w->cmbGoto->setCurrentIndex(99);
    w->session().flags().ListsUpdating = false;
    QCOMPARE(currentId(w), 1);
    QVERIFY(m_ui->messages.isEmpty());

    // The same flag during a query: no refusal either.
    w->records().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*page 5*'"));
    QVERIFY(w->runRecordOperation([&] { w->records().Refresh(); }));
    w->session().flags().QueryActive = true;
    w->session().flags().ListsUpdating = true;
    w->cmbGoto->setCurrentIndex(3);
    w->session().flags().ListsUpdating = false;
    // With the flag clear, the same change during a query would bring the refusal, as
    // sectionListRefusesDuringQuery shows. ListsUpdating therefore has to be looked at before the
    // query mode.
    QVERIFY(m_ui->messages.isEmpty());
}

void TestNavigation::sectionListRefusesDuringQuery()
{
    frmMain* w = open();
    QVERIFY(w);
    w->records().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*page 5*'"));
    QVERIFY(w->runRecordOperation([&] { w->records().Refresh(); }));
    w->session().flags().QueryActive = true;
    // The pattern matches page 5 as well as the fifties, so the book stands on section 5 here, not
    // on section 54, and a jump that got through would be noticed.
    const int before = currentId(w);
    const QString page = w->txtMain->text();

    // Section 54 is in the query result, yet the list refuses.
    w->cmbGoto->setCurrentIndex(53);
    QCOMPARE(m_ui->messages.size(), 1);
    QCOMPARE(m_ui->messages[0].text, kQueryRefusal);
    QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
    QCOMPARE(m_ui->messages[0].icon, platform::Icon::Exclamation);
    QCOMPARE(currentId(w), before);
    QCOMPARE(w->txtMain->text(), page);
    // The refusal leaves the query in force; the list does not end it to make the jump possible.
    QVERIFY(!w->records().isWholeBook());
}

// The class with Q_OBJECT is defined in this source file, so the generated moc code has to be
// included here, after the class, for the test slots to be found.
VELATHRA_TEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
