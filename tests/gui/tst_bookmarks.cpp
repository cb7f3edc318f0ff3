// Bookmarks: the slot rules, the Bookmark menu, the add and edit dialogs, the jump and the
// slots' way through the settings file.

#include "core/reader_settings.h"
#include "core/settings.h"
#include "core/bookmarks/bookmark_slots.h"
#include "gui/bookmarks/frmAddBookMark.h"
#include "gui/bookmarks/frmBookMark.h"
#include "core/platform/settings_store.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "window_support.h"
#include "test_support.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

using core::BookmarkSlot;
using core::readerSettings;
using core::bookmarks::Slots;

namespace {

// The message texts are compared whole with what the scripted services recorded, so rewording one
// in the program means changing it here too.
const QString kNoFreeSpace = QStringLiteral(
    "There are no more free spaces for your bookmarks. Use the BOOKMARK menu to delete one.");
const QString kNoDescription = QStringLiteral("Please enter a description for this section's bookmark.");
// The leading blank belongs to the expected text, because the comparison is exact.
const QString kNothingToEdit =
    QStringLiteral(" There are no Bookmarks to edit/remove. Please add at least one.");
const QString kNotFound = QStringLiteral("No more text found with your attributes.");

// Forty sections, two a page. Section 3 has no number, section 4's number has blanks around it,
// section 6 has no page.
QList<testing::FixtureRow> bookRows()
{
    // Rows count from 0 and section IDs from 1, so rows[n] is the section with ID n + 1: rows[2]
    // is section 3.
    QList<testing::FixtureRow> rows = testing::simpleRows(40);
    rows[2].roman = QVariant();
    // The blanks must not reach the caption or the slot: both the add dialog's title and the
    // stored section are expected to read "4".
    rows[3].roman = QStringLiteral(" 4 ");
    rows[5].page = QVariant();
    return rows;
}

// Builds the slot from its fields in declaration order: description, section number, page, record
// ID. All four are strings, so swapping two arguments still compiles.
BookmarkSlot slot(const QString& text, const QString& section, const QString& page, const QString& id)
{
    return BookmarkSlot{text, section, page, id};
}

// A slot as the add dialog would have made it for fixture section id.
BookmarkSlot sectionSlot(const QString& text, int id)
{
    // Two sections share a page, so integer division gives the page: 11 gives 12 / 2 = 6 and 12
    // gives 13 / 2 = 6. It does not fit sections 3 and 6, whose number or page is null in the
    // fixture.
    return slot(text, QString::number(id), QString::number((id + 1) / 2), QString::number(id));
}

// Joins the fields into one string so that a failed comparison prints the whole slot. The bars and
// brackets make leading and trailing blanks visible, which matters because several rules here
// differ only in blanks.
QString describe(const BookmarkSlot& s)
{
    // The four-argument arg() replaces all places in one pass, so a description that itself
    // contains something like %2 is not expanded again.
    return QStringLiteral("[%1|%2|%3|%4]").arg(s.BookMarkText, s.BookMarkSection, s.BookMarkPage, s.BookMarkID);
}

// This is a macro and not a function because QCOMPARE returns from the function it stands in.
// Inside a helper it would leave just the helper, and the calling test would run on after a
// failure.
#define COMPARE_SLOT(actual, expected) QCOMPARE(describe(actual), describe(expected))

// Carries out pending deleteLater() calls at once instead of waiting for the event loop. Tests
// call it after a click, so that a QPointer turned null means the dialog has closed and a QPointer
// still set means it stayed open.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The captions of the Bookmark menu's visible items, separators as "-".
QStringList visibleItems(frmMain* w)
{
    // Walks the menu's own action list, so the result also checks the order of the items and not
    // just which of them are shown.
    QStringList items;
    for (QAction* a : w->mnuMain[4]->actions()) {
        if (a->isVisible())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return items;
}

// Lists the visible bookmark items as "index:caption". Slot s belongs to item s + 3, so items 3 to
// 11 stand for slots 0 to 8; slot 9 has no item. With slot 0 holding section 1 and the description
// "Start", the entry is "3:1 Start".
QStringList visibleSlotItems(frmMain* w)
{
    QStringList items;
    for (int i = 3; i <= 11; ++i) {
        if (w->mnuBookMark[i]->isVisible())
            items << QStringLiteral("%1:%2").arg(i).arg(w->mnuBookMark[i]->text());
    }
    return items;
}

// Reads the ID from the current record, not from the text on screen. Tests that care about both
// therefore check pageText() as well.
QVariant currentId(frmMain* w)
{
    return w->records().field(QStringLiteral("ID"));
}

}  // namespace

// Qt Test runs init() before and cleanup() after each test function, and a function ending in
// _data supplies the rows for the one it is named after. A test prepares a slot table, passes it
// to openMain(), moves with moveTo(), works the real menu items and dialog buttons, and then looks
// at three places: the slot table in readerSettings(), the menu captions, and the messages
// recorded by m_services. The helpers take m_main for granted, so openMain() has to succeed before
// any of them is called.
class TestBookmarks : public QObject {
    Q_OBJECT

private:
    // Owned here: made in init() and deleted in cleanup(). It records the messages the program
    // shows, so tests can read them back.
    testing::ScriptedServices* m_services = nullptr;
    // Owned here and null until openMain() runs. It is a member and not a local so that cleanup()
    // still deletes the window when a failed check returns early from a test.
    frmMain* m_main = nullptr;

    // The reading window on the fixture book, with the given slots loaded as if from the store.
    frmMain* openMain(const Slots& table = Slots{})
    {
        // The steps depend on their order. The book must exist before the window opens it, and the
        // slots are set after LoadSettings(), which would otherwise overwrite them from the
        // settings file. They are also set before the window is made, because its menu is built
        // from that table.
        testing::makeFixtureBook(testing::TestEnvironment::instance().workDir() + "/korvin.mdb", bookRows());
        testing::resetProgramState();
        core::LoadSettings();
        readerSettings().setBookmarkSlots(table);
        // The hook does nothing, so whatever the window runs through it has no effect on the test
        // process.
        frmMain::setEndProgramHook([] {});
        m_main = new frmMain;
        // On failure the caller gets null, which its QVERIFY reports. m_main is already set by
        // then, so cleanup() deletes the half-started window.
        if (!m_main->Form_Load())
            return nullptr;
        m_main->show();
        if (!m_main->openRecordSet())
            return nullptr;
        return m_main;
    }

    // Makes the section with this ID current, going through runRecordOperation() so that the page
    // text follows the record. The outcome is not reported, so pass an ID that is in the current
    // record source.
    void moveTo(int id)
    {
        m_main->runRecordOperation([&] { m_main->records().FindFirst(QStringLiteral("ID = %1").arg(id)); });
    }

    // Opens the add dialog the way a reader does, through its menu item, and then fetches it by
    // name. The result is null if no window of that name and type is found. If the dialog is
    // already open, the same one comes back with its old caption.
    frmAddBookMark* openAdd()
    {
        m_main->mnuBookMark[0]->trigger();
        return qobject_cast<frmAddBookMark*>(m_main->openWindow(QStringLiteral("frmAddBookMark")));
    }

    // Works like openAdd(), for the edit dialog. With nothing to list, a message is recorded and
    // the dialog opens all the same, so a non-null result does not mean there are rows.
    frmBookMark* openEdit()
    {
        m_main->mnuBookMark[1]->trigger();
        return qobject_cast<frmBookMark*>(m_main->openWindow(QStringLiteral("frmBookMark")));
    }

    // Adds a bookmark through the dialog for the section with this ID; true when it closed.
    bool addThroughDialog(int id, const QString& description)
    {
        // The move comes first because the dialog takes its caption from the section current when
        // it opens and its data from the one current at the click. Here the two are the same
        // section.
        moveTo(id);
        QPointer<frmAddBookMark> dlg = openAdd();
        if (!dlg)
            return false;
        // A refused bookmark leaves the dialog open, so the QPointer stays set and the result is
        // false. The message that explains the refusal can then be read from m_services.
        dlg->txtAddBookMark->setText(description);
        dlg->cmdAddBookMark[0]->click();
        flushDeletes();
        return dlg.isNull();
    }

private slots:
    void init()
    {
        // Settings are cleared first because closing a main window saves them, and slots stored by
        // one test must not turn up in the next.
        testing::TestEnvironment::instance().clearSettings();
        m_services = new testing::ScriptedServices;
    }

    void cleanup()
    {
        // The window goes before the services it reports to, and pending deletions run in between,
        // so no dialog outlives them. Deleting a null m_main is harmless, which covers tests that
        // open no window.
        delete m_main;
        m_main = nullptr;
        flushDeletes();
        delete m_services;
        m_services = nullptr;
    }

    // --- rules without windows --------------------------------------------------------------

    void leadingNumber_data()
    {
        // leadingNumber() is lenient: it skips blanks, tabs and line feeds even between digits,
        // stops at the first character that cannot continue the number, and gives 0 when nothing
        // was read. An exponent counts when digits follow it, so "1e2" is 100 but "3e" is 3.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("cleared") << "-1" << -1.0;
        QTest::newRow("digits") << "17" << 17.0;
        QTest::newRow("blanks around") << "  17 " << 17.0;
        QTest::newRow("blanks inside") << "1 7" << 17.0;
        QTest::newRow("tab and line feed") << "\t\n5" << 5.0;
        QTest::newRow("trailing letters") << "12abc" << 12.0;
        QTest::newRow("letters") << "abc" << 0.0;
        QTest::newRow("sign only") << "-" << 0.0;
        QTest::newRow("plus") << "+8" << 8.0;
        QTest::newRow("fraction") << "2.5x" << 2.5;
        QTest::newRow("exponent") << "1e2" << 100.0;
        QTest::newRow("exponent without digits") << "3e" << 3.0;
        QTest::newRow("zero") << "0" << 0.0;
    }

    void leadingNumber()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(core::bookmarks::leadingNumber(text), value);
        // The edit dialog lists exactly the slots whose identifier reads above 0.
        QCOMPARE(core::bookmarks::isListed(slot(QStringLiteral("d"), QString(), QString(), text)), value > 0);
    }

    void jumpTarget_data()
    {
        // jumpTarget() is strict where leadingNumber() is lenient: apart from outer blanks the
        // whole text must be an optional sign and ASCII digits. "12abc" reads as 12 there but
        // gives no target here. At most 18 digits are taken, which fits a qint64 whatever the
        // digits are; the 19-digit row would fit too, but is refused by its length.
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("jumps");
        QTest::addColumn<qint64>("target");
        QTest::newRow("digits") << "17" << true << qint64(17);
        QTest::newRow("blanks around") << " 17 " << true << qint64(17);
        QTest::newRow("cleared") << "-1" << true << qint64(-1);
        QTest::newRow("empty") << "" << false << qint64(0);
        QTest::newRow("letters") << "abc" << false << qint64(0);
        QTest::newRow("trailing letters") << "12abc" << false << qint64(0);
        QTest::newRow("fraction") << "1.5" << false << qint64(0);
        QTest::newRow("too long") << "12345678901234567890" << false << qint64(0);
        QTest::newRow("eighteen digits") << "-123456789012345678" << true << qint64(-123456789012345678);
        QTest::newRow("nineteen digits") << "1234567890123456789" << false << qint64(0);
        QTest::newRow("plus sign") << "+5" << true << qint64(5);
        QTest::newRow("a sign alone") << "-" << false << qint64(0);
        QTest::newRow("two signs") << "--5" << false << qint64(0);
        QTest::newRow("blank after the sign") << "- 5" << false << qint64(0);
        QTest::newRow("digits of another script") << QString::fromUtf8("\u0661\u0662") << false << qint64(0);
    }

    void jumpTarget()
    {
        QFETCH(QString, id);
        QFETCH(bool, jumps);
        QFETCH(qint64, target);
        const std::optional<qint64> got = core::bookmarks::jumpTarget(id);
        QCOMPARE(got.has_value(), jumps);
        // Rows that do not jump carry a target of 0 that is not compared. The criterion is built
        // from the number and not from the stored text, so "+5" becomes "ID = 5" and " 17 "
        // becomes "ID = 17".
        if (jumps) {
            QCOMPARE(*got, target);
            QCOMPARE(core::bookmarks::jumpCriterion(*got), QStringLiteral("ID = %1").arg(target));
        }
    }

    void packRowsKeepsOrderAndEmptiesTheRest()
    {
        // packRows() writes the nine dialog rows back to slots 0 to 8. Rows with a description
        // move up to close the gaps, so rows 1, 4 and 8 land in slots 0, 1 and 2.
        Slots table;
        // Slot 9 lies outside the nine rows, so packing must leave it as it was.
        table[9] = slot(QStringLiteral("outside"), QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("99"));
        core::bookmarks::EditRows rows;
        rows[1] = {QStringLiteral(" b "), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2")};
        // Texts are copied with their blanks, but the identifier is rewritten as the number read
        // from it: "5x" becomes "5", and the empty one in row 8 becomes "0". That row is kept even
        // so, because the description alone decides.
        rows[4] = {QStringLiteral("e"), QStringLiteral(" "), QStringLiteral("3"), QStringLiteral("5x")};
        rows[8] = {QStringLiteral("i"), QStringLiteral("30"), QStringLiteral("15"), QString()};
        core::bookmarks::packRows(table, rows);
        COMPARE_SLOT(table[0], slot(QStringLiteral(" b "), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("2")));
        COMPARE_SLOT(table[1], slot(QStringLiteral("e"), QStringLiteral(" "), QStringLiteral("3"), QStringLiteral("5")));
        COMPARE_SLOT(table[2], slot(QStringLiteral("i"), QStringLiteral("30"), QStringLiteral("15"), QStringLiteral("0")));
        // An emptied slot gets the identifier "-1" and not an empty string. It reads below 0, so
        // the edit dialog does not list such a slot.
        for (int s = 3; s < 9; ++s)
            COMPARE_SLOT(table[s], slot(QString(), QString(), QString(), QStringLiteral("-1")));
        COMPARE_SLOT(table[9], slot(QStringLiteral("outside"), QStringLiteral("9"), QStringLiteral("9"), QStringLiteral("99")));
    }

    // --- the menu -----------------------------------------------------------------------------

    void noBookmarksShowsOnlyTheFirstThreeItems()
    {
        Slots table;
        // Slot 9 is never shown, whatever the store holds there.
        table[9] = sectionSlot(QStringLiteral("from outside"), 9);
        QVERIFY(openMain(table));
        // The separator stays visible even when no bookmark follows it.
        QCOMPARE(visibleItems(m_main),
                 QStringList({QStringLiteral("&Add Bookmark"), QStringLiteral("&Edit/Remove BookMarks"),
                              QStringLiteral("-")}));
        QCOMPARE(m_main->mnuBookMark[0]->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_A));
        // Hidden items must have lost their captions too, so no old text is left behind in them.
        for (int i = 3; i <= 11; ++i)
            QCOMPARE(m_main->mnuBookMark[i]->text(), QString());
    }

    void menuCaptionsFollowTheDescriptions()
    {
        Slots table;
        // A caption is the section, one blank and the description. Slot 8 has a blank for its
        // section, so its caption starts with two blanks. Slot 3 has a good identifier but no
        // description, and the description alone decides whether an item is shown.
        table[0] = sectionSlot(QStringLiteral("Start"), 1);
        table[2] = sectionSlot(QStringLiteral("x"), 12);  // a one-character description
        table[3] = slot(QString(), QStringLiteral("5"), QStringLiteral("3"), QStringLiteral("5"));  // no description
        table[8] = slot(QStringLiteral("Last"), QStringLiteral(" "), QStringLiteral("2"), QStringLiteral("3"));
        QVERIFY(openMain(table));
        QCOMPARE(visibleSlotItems(m_main),
                 QStringList({QStringLiteral("3:1 Start"), QStringLiteral("5:12 x"), QStringLiteral("11:  Last")}));

        // CreateMenu rebuilds from the table as it is now, hiding what is gone.
        readerSettings().setBookmarkSlot(0, BookmarkSlot{});
        // Emptying slot 0 and filling slot 1 in one go checks both directions: item 3 must
        // disappear while item 4 appears, with items 5 and 11 unchanged.
        readerSettings().setBookmarkSlot(1, sectionSlot(QStringLiteral("New"), 7));
        m_main->CreateMenu();
        QCOMPARE(visibleSlotItems(m_main),
                 QStringList({QStringLiteral("4:7 New"), QStringLiteral("5:12 x"), QStringLiteral("11:  Last")}));
        QCOMPARE(m_main->mnuBookMark[3]->text(), QString());
    }

    // --- the jump -----------------------------------------------------------------------------

    void bookmarkItemJumpsToItsSection()
    {
        // Slots 0 and 8 are the two ends of the range, reached through items 3 and 11, so an index
        // that is off by one shows up here.
        Slots table;
        table[0] = sectionSlot(QStringLiteral("first"), 15);
        table[8] = sectionSlot(QStringLiteral("last"), 33);
        QVERIFY(openMain(table));
        // Neither target is section 1, where the book opens, so a click that does nothing cannot
        // pass for a jump.
        QCOMPARE(currentId(m_main).toInt(), 1);

        m_main->mnuBookMark[11]->trigger();
        QCOMPARE(currentId(m_main).toInt(), 33);
        QVERIFY(m_main->pageText().startsWith(QStringLiteral("Section 33 body text.")));
        m_main->mnuBookMark[3]->trigger();
        QCOMPARE(currentId(m_main).toInt(), 15);
        QVERIFY(m_main->pageText().startsWith(QStringLiteral("Section 15 body text.")));
        // An empty list means that no message was shown at all.
        QCOMPARE(m_services->messageTexts(), QStringList());
        // The jump never writes the table.
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0], sectionSlot(QStringLiteral("first"), 15));
    }

    void jumpDuringQueryThatLeavesTheSectionOut()
    {
        Slots table;
        table[0] = sectionSlot(QStringLiteral("early"), 5);
        QVERIFY(openMain(table));
        // Narrows the records to sections 21 to 40, so that section 5 in slot 0 cannot be found.
        // The new source takes effect with Refresh().
        QVERIFY(m_main->runRecordOperation([&] {
            m_main->records().setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE ID > 20"));
            m_main->records().Refresh();
        }));
        // The flag is set by hand because the test changes the record source directly and runs no
        // search through the program's windows.
        m_main->session().flags().QueryActive = true;
        moveTo(25);
        const QString before = m_main->pageText();
        QVERIFY(before.startsWith(QStringLiteral("Section 25 body text.")));
        // Forgets the messages recorded so far, so the list below holds what the jump itself
        // reports.
        m_services->clear();

        m_main->mnuBookMark[3]->trigger();
        QCOMPARE(m_services->messageTexts(), QStringList({kNotFound}));
        QCOMPARE(m_services->messages.first().title, QStringLiteral("Velathra"));
        QCOMPARE(m_services->messages.first().icon, platform::Icon::Information);
        // A failed jump must leave the reader in place: both the current record and the page text
        // stay at section 25.
        QCOMPARE(currentId(m_main).toInt(), 25);
        QCOMPARE(m_main->pageText(), before);

        // After the query is undone the same item jumps.
        QVERIFY(m_main->runRecordOperation([&] {
            m_main->records().setRecordSource(QStringLiteral("tblMain"));
            m_main->records().Refresh();
        }));
        m_main->session().flags().QueryActive = false;
        m_services->clear();
        m_main->mnuBookMark[3]->trigger();
        QCOMPARE(m_services->messageTexts(), QStringList());
        QCOMPARE(currentId(m_main).toInt(), 5);
        QVERIFY(m_main->pageText().startsWith(QStringLiteral("Section 5 body text.")));
    }

    void identifierThatIsNoNumberDoesNothing_data()
    {
        // None of these identifiers passes jumpTarget(). "7abc" is the telling one, since
        // leadingNumber() reads it as 7: the edit dialog would list the slot, yet its menu item
        // must not move.
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "abc";
        QTest::newRow("trailing letters") << "7abc";
    }

    void identifierThatIsNoNumberDoesNothing()
    {
        QFETCH(QString, id);
        Slots table;
        table[0] = slot(QStringLiteral("odd"), QStringLiteral("7"), QStringLiteral("4"), id);
        QVERIFY(openMain(table));
        // Starts from section 9, not 7, so that a lenient reading of "7abc" would show as a move.
        moveTo(9);
        const QString before = m_main->pageText();
        m_services->clear();
        // The item is visible although it leads nowhere, because the menu looks at the description
        // and not at the identifier.
        QCOMPARE(visibleSlotItems(m_main), QStringList({QStringLiteral("3:7 odd")}));
        m_main->mnuBookMark[3]->trigger();
        QCOMPARE(m_services->messageTexts(), QStringList());
        QCOMPARE(currentId(m_main).toInt(), 9);
        QCOMPARE(m_main->pageText(), before);
    }

    // --- the add dialog -----------------------------------------------------------------------

    void addDialogCaptionAndControls_data()
    {
        // Blanks around the section number are dropped, and a null number or page leaves its place
        // in the caption empty; the dialog opens in either case.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("caption");
        QTest::newRow("numbered") << 12 << "Add BookMark to Section: 12, page 6";
        QTest::newRow("blanks around the number") << 4 << "Add BookMark to Section: 4, page 2";
        QTest::newRow("no number") << 3 << "Add BookMark to Section: , page 2";
        QTest::newRow("no page") << 6 << "Add BookMark to Section: 6, page ";
    }

    void addDialogCaptionAndControls()
    {
        QFETCH(int, id);
        QFETCH(QString, caption);
        QVERIFY(openMain());
        moveTo(id);
        frmAddBookMark* dlg = openAdd();
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), caption);
        // The dialog must not block the main window, because the reader may turn to another
        // section before pressing Ok.
        QVERIFY(!dlg->isModal());
        QCOMPARE(dlg->famAddBookMark->title(), QStringLiteral("Describe your bookmark"));
        QCOMPARE(dlg->txtAddBookMark->text(), QString());
        QCOMPARE(dlg->txtAddBookMark->accessibleName(), QStringLiteral("Describe your bookmark"));
        QCOMPARE(dlg->cmdAddBookMark[0]->text(), QStringLiteral("&Ok"));
        QCOMPARE(dlg->cmdAddBookMark[1]->text(), QStringLiteral("&Cancel"));
        QVERIFY(dlg->cmdAddBookMark[0]->isDefault());
        // Child widgets are found by object name; those kept in an array have their index
        // appended, as in cmdAddBookMark_1.
        QCOMPARE(dlg->findChild<QLineEdit*>(QStringLiteral("txtAddBookMark")), dlg->txtAddBookMark);
        QCOMPARE(dlg->findChild<QPushButton*>(QStringLiteral("cmdAddBookMark_1")), dlg->cmdAddBookMark[1]);
    }

    void addFillsTheLowestFreeSlotFromTheSectionInViewAtTheClick()
    {
        // Slots 0 and 2 are taken, so the lowest free one is slot 1 and not the slot after the
        // last used.
        Slots table;
        table[0] = sectionSlot(QStringLiteral("kept"), 2);
        table[2] = sectionSlot(QStringLiteral("also kept"), 8);
        QVERIFY(openMain(table));
        moveTo(12);
        QPointer<frmAddBookMark> dlg = openAdd();
        QVERIFY(dlg);
        // The reader moves on while the dialog is open; choosing Add again only raises it.
        moveTo(4);
        QCOMPARE(openAdd(), dlg.data());
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Add BookMark to Section: 12, page 6"));

        // The add dialog trims the description before storing it; the edit dialog keeps blanks as
        // typed.
        dlg->txtAddBookMark->setText(QStringLiteral("  Blanks around  "));
        QTest::keyClick(dlg->txtAddBookMark, Qt::Key_Return);  // Enter is Ok
        flushDeletes();
        QVERIFY(dlg.isNull());
        // The stored section is 4, in view at the click, although the caption still names section
        // 12, in view when the dialog opened.
        COMPARE_SLOT(readerSettings().bookmarkSlots()[1],
                     slot(QStringLiteral("Blanks around"), QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("4")));
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0], sectionSlot(QStringLiteral("kept"), 2));
        QCOMPARE(visibleSlotItems(m_main),
                 QStringList({QStringLiteral("3:2 kept"), QStringLiteral("4:4 Blanks around"),
                              QStringLiteral("5:8 also kept")}));
        QCOMPARE(m_services->messageTexts(), QStringList());
    }

    void nullRomanGivesCaptionWithTwoLeadingBlanks()
    {
        QVERIFY(openMain());
        // A null section number is stored as a single blank. The menu adds its own blank between
        // section and description, which makes two before "Unnumbered".
        QVERIFY(addThroughDialog(3, QStringLiteral("Unnumbered")));
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0],
                     slot(QStringLiteral("Unnumbered"), QStringLiteral(" "), QStringLiteral("2"), QStringLiteral("3")));
        QCOMPARE(m_main->mnuBookMark[3]->text(), QStringLiteral("  Unnumbered"));
        QVERIFY(m_main->mnuBookMark[3]->isVisible());
        // It jumps like any other.
        moveTo(30);
        // The jump goes by the stored ID 3, so the missing section number does not matter.
        m_main->mnuBookMark[3]->trigger();
        QCOMPARE(currentId(m_main).toInt(), 3);
    }

    void emptyDescriptionIsRefused()
    {
        QVERIFY(openMain());
        moveTo(10);
        QPointer<frmAddBookMark> dlg = openAdd();
        QVERIFY(dlg);
        // Ok is pressed with the box still empty. The refusal must keep the dialog open and write
        // no slot.
        dlg->cmdAddBookMark[0]->click();
        flushDeletes();
        QVERIFY(!dlg.isNull());
        QVERIFY(dlg->isVisible());
        QCOMPARE(m_services->messageTexts(), QStringList({kNoDescription}));
        QCOMPARE(m_services->messages.first().title, QStringLiteral("Velathra"));
        QCOMPARE(m_services->messages.first().icon, platform::Icon::Information);
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0], BookmarkSlot{});

        // Another try in the same dialog works.
        dlg->txtAddBookMark->setText(QStringLiteral("Second try"));
        dlg->cmdAddBookMark[0]->click();
        flushDeletes();
        QVERIFY(dlg.isNull());
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0], sectionSlot(QStringLiteral("Second try"), 10));
    }

    void cancelAndEscChangeNothing()
    {
        QVERIFY(openMain());
        QPointer<frmAddBookMark> dlg = openAdd();
        QVERIFY(dlg);
        dlg->txtAddBookMark->setText(QStringLiteral("not kept"));
        // In the add dialog button 0 is Ok and button 1 is Cancel; the edit dialog has them the
        // other way round.
        dlg->cmdAddBookMark[1]->click();
        flushDeletes();
        QVERIFY(dlg.isNull());

        dlg = openAdd();
        QVERIFY(dlg);
        dlg->txtAddBookMark->setText(QStringLiteral("not kept either"));
        QTest::keyClick(dlg->txtAddBookMark, Qt::Key_Escape);
        flushDeletes();
        QVERIFY(dlg.isNull());
        // Checks the whole table, slot 9 included, because nothing at all may be written on these
        // two ways out.
        for (int s = 0; s < core::kBookmarkSlotCount; ++s)
            COMPARE_SLOT(readerSettings().bookmarkSlots()[s], BookmarkSlot{});
        QCOMPARE(visibleSlotItems(m_main), QStringList());
        QCOMPARE(m_services->messageTexts(), QStringList());
    }

    void nineBookmarksAndTheTenthRefused()
    {
        QVERIFY(openMain());
        // Sections 10 to 18 go into slots 0 to 8 in order, so the last one, "Mark 8", is section
        // 18 in slot 8 and shows at item 11.
        for (int n = 0; n < 9; ++n)
            QVERIFY(addThroughDialog(10 + n, QStringLiteral("Mark %1").arg(n)));
        for (int n = 0; n < 9; ++n)
            COMPARE_SLOT(readerSettings().bookmarkSlots()[n], sectionSlot(QStringLiteral("Mark %1").arg(n), 10 + n));
        QCOMPARE(visibleSlotItems(m_main).size(), 9);
        QCOMPARE(m_main->mnuBookMark[11]->text(), QStringLiteral("18 Mark 8"));
        // A copy taken before the refused attempt, so that every slot can be compared with it
        // afterwards.
        const Slots before = readerSettings().bookmarkSlots();

        moveTo(30);
        QPointer<frmAddBookMark> dlg = openAdd();
        QVERIFY(dlg);
        dlg->txtAddBookMark->setText(QStringLiteral("One too many"));
        dlg->cmdAddBookMark[0]->click();
        flushDeletes();
        QVERIFY(!dlg.isNull());
        QCOMPARE(m_services->messageTexts(), QStringList({kNoFreeSpace}));
        QCOMPARE(m_services->messages.first().title, QStringLiteral("Velathra"));
        for (int s = 0; s < core::kBookmarkSlotCount; ++s)
            COMPARE_SLOT(readerSettings().bookmarkSlots()[s], before[s]);
        // Slot 9 is empty but does not count as free: a tenth bookmark put there would have no
        // menu item and no row in the edit dialog.
        QVERIFY(readerSettings().bookmarkSlots()[9].BookMarkText.isEmpty());

        // Item 11 (slot 8) jumps like the first.
        m_main->mnuBookMark[11]->trigger();
        QCOMPARE(currentId(m_main).toInt(), 18);
    }

    // Blanks pass the check for an empty description, but trimming then stores an empty string.
    // The slot has identifier 14 and no text, and each part of the program sees it by its own
    // rule: the menu hides it, the edit dialog lists it, and the next Add takes it as free.
    void descriptionOfBlanksOnly()
    {
        QVERIFY(openMain());
        QVERIFY(addThroughDialog(14, QStringLiteral("   ")));
        QCOMPARE(m_services->messageTexts(), QStringList());
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0],
                     slot(QString(), QStringLiteral("14"), QStringLiteral("7"), QStringLiteral("14")));
        QCOMPARE(visibleSlotItems(m_main), QStringList());

        // The edit dialog lists it with an empty box; Ok removes it.
        QPointer<frmBookMark> edit = openEdit();
        QVERIFY(edit);
        QCOMPARE(m_services->messageTexts(), QStringList());
        // isVisibleTo() asks whether the box would show whenever the dialog does, so the answer
        // does not depend on the dialog being on screen.
        QVERIFY(edit->txtBookmark[0]->isVisibleTo(edit));
        QCOMPARE(edit->txtBookmark[0]->text(), QString());
        QCOMPARE(edit->lblSection[0]->text(), QStringLiteral("14"));
        edit->cmdBookmark[0]->click();  // Cancel first: it stays
        flushDeletes();
        QVERIFY(edit.isNull());
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0],
                     slot(QString(), QStringLiteral("14"), QStringLiteral("7"), QStringLiteral("14")));

        // The next Add treats the slot as free and overwrites it.
        QVERIFY(addThroughDialog(20, QStringLiteral("Real")));
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0], sectionSlot(QStringLiteral("Real"), 20));

        // Puts the slot without a description back by hand, since "Real" has just overwritten it.
        // Ok then drops the row because its box is empty.
        readerSettings().setBookmarkSlot(0, slot(QString(), QStringLiteral("14"), QStringLiteral("7"), QStringLiteral("14")));
        edit = openEdit();
        QVERIFY(edit);
        edit->cmdBookmark[1]->click();
        flushDeletes();
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0], slot(QString(), QString(), QString(), QStringLiteral("-1")));
    }

    void addWithoutCurrentRecordIsRefused()
    {
        QVERIFY(openMain());
        // The dialog is opened while a section is still current, so the refusal tested here comes
        // from the check made at the click.
        QPointer<frmAddBookMark> dlg = openAdd();
        QVERIFY(dlg);
        QVERIFY(m_main->runRecordOperation([&] {
            // One step past the last record leaves no current record, which the check below
            // confirms before the dialog is tried.
            m_main->records().MoveLast();
            m_main->records().MoveNext();
        }));
        QVERIFY(!m_main->records().hasCurrent());
        m_services->clear();
        dlg->txtAddBookMark->setText(QStringLiteral("Nowhere"));
        dlg->cmdAddBookMark[0]->click();
        flushDeletes();
        QVERIFY(!dlg.isNull());
        QCOMPARE(m_services->messageTexts(), QStringList({QStringLiteral("There is no section in view to bookmark.")}));
        QCOMPARE(m_services->messages.first().title, QStringLiteral("Velathra"));
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0], BookmarkSlot{});
        QCOMPARE(visibleSlotItems(m_main), QStringList());
    }

    void sectionWithoutPageIsRefused()
    {
        QVERIFY(openMain());
        // Section 6 is the one without a page. The dialog still opens for it, and the refusal
        // comes with Ok.
        moveTo(6);
        QPointer<frmAddBookMark> dlg = openAdd();
        QVERIFY(dlg);
        dlg->txtAddBookMark->setText(QStringLiteral("No page"));
        dlg->cmdAddBookMark[0]->click();
        flushDeletes();
        QVERIFY(!dlg.isNull());
        QCOMPARE(m_services->messageTexts(),
                 QStringList({QStringLiteral("This section has no page number, so it cannot be bookmarked.")}));
        QCOMPARE(m_services->messages.first().title, QStringLiteral("Velathra"));
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0], BookmarkSlot{});

        // Moving to a section with a page and pressing Ok again succeeds.
        moveTo(7);
        dlg->cmdAddBookMark[0]->click();
        flushDeletes();
        QVERIFY(dlg.isNull());
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0], sectionSlot(QStringLiteral("No page"), 7));
    }

    // --- the edit dialog ----------------------------------------------------------------------

    void editDialogWithNoBookmarks()
    {
        Slots table;
        table[9] = sectionSlot(QStringLiteral("outside"), 9);
        QVERIFY(openMain(table));
        QPointer<frmBookMark> edit = openEdit();
        QVERIFY(edit);
        // The message does not replace the dialog, which opens with no rows showing. Slot 9 is
        // filled here to show that it does not count as something to edit.
        QCOMPARE(m_services->messageTexts(), QStringList({kNothingToEdit}));
        // The message title here is not the one the add dialog uses, so the two expected strings
        // must be kept apart.
        QCOMPARE(m_services->messages.first().title, QStringLiteral("Pellucan"));
        QCOMPARE(m_services->messages.first().icon, platform::Icon::Information);
        QVERIFY(edit->isVisible());
        QVERIFY(!edit->isModal());
        QCOMPARE(edit->windowTitle(), QStringLiteral("Bookmarks"));
        QCOMPARE(edit->famBookMark->title(), QStringLiteral("Edit/Remove your bookmark"));
        QCOMPARE(edit->lblTitleSection[0]->text(), QStringLiteral("Section"));
        QCOMPARE(edit->lblTitleSection[1]->text(), QStringLiteral("Page"));
        QCOMPARE(edit->lblTitleSection[2]->text(), QStringLiteral("Description:"));
        // The button order is the reverse of the add dialog's: index 0 is Cancel and index 1 is
        // Ok.
        QCOMPARE(edit->cmdBookmark[0]->text(), QStringLiteral("&Cancel"));
        QCOMPARE(edit->cmdBookmark[1]->text(), QStringLiteral("&Ok"));
        QVERIFY(edit->cmdBookmark[1]->isDefault());
        for (int r = 0; r < 9; ++r) {
            // The dialog itself is visible at this point, so isVisible() being false means that
            // the row's own widgets are hidden.
            QVERIFY(!edit->txtBookmark[r]->isVisible());
            QVERIFY(!edit->lblSection[r]->isVisible());
            QVERIFY(!edit->Label1[r]->isVisible());
            QVERIFY(!edit->cmdClear[r]->isVisible());
            QVERIFY(!edit->txtID[r]->isVisible());
        }
        // Esc is bound to no button: the dialog stays.
        QTest::keyClick(edit, Qt::Key_Escape);
        flushDeletes();
        QVERIFY(!edit.isNull());
        QVERIFY(edit->isVisible());

        // Ok writes all nine slots even with no rows to keep. Slots that were merely empty before
        // now carry the identifier "-1", and slot 9 stays as it was.
        edit->cmdBookmark[1]->click();
        flushDeletes();
        QVERIFY(edit.isNull());
        for (int s = 0; s < 9; ++s)
            COMPARE_SLOT(readerSettings().bookmarkSlots()[s], slot(QString(), QString(), QString(), QStringLiteral("-1")));
        COMPARE_SLOT(readerSettings().bookmarkSlots()[9], sectionSlot(QStringLiteral("outside"), 9));
    }

    void fiveBookmarksRowTwoClearedAndPacked()
    {
        Slots table;
        // Slots 0 to 4 hold sections 20 to 24, so row 2 shows section 22 on page (22 + 1) / 2 =
        // 11.
        for (int s = 0; s < 5; ++s)
            table[s] = sectionSlot(QStringLiteral("Mark %1").arg(s), 20 + s);
        QVERIFY(openMain(table));
        QPointer<frmBookMark> edit = openEdit();
        QVERIFY(edit);
        QCOMPARE(m_services->messageTexts(), QStringList());
        for (int r = 0; r < 9; ++r)
            QCOMPARE(edit->txtBookmark[r]->isVisibleTo(edit), r < 5);
        QCOMPARE(edit->txtBookmark[2]->text(), QStringLiteral("Mark 2"));
        QCOMPARE(edit->lblSection[2]->text(), QStringLiteral("22"));
        QCOMPARE(edit->Label1[2]->text(), QStringLiteral("11"));
        QCOMPARE(edit->txtID[2]->text(), QStringLiteral("22"));
        // The row keeps the record ID in a hidden box, from which Ok later takes the slot's
        // identifier.
        QVERIFY(!edit->txtID[2]->isVisibleTo(edit));
        QVERIFY(edit->lblSection[2]->font().bold());
        QCOMPARE(edit->lblSection[2]->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        QCOMPARE(edit->txtBookmark[4]->accessibleName(), QStringLiteral("Description 5"));

        // Clear hides the row and empties all four of its boxes, the hidden ID among them. The
        // rows below do not move up yet; the gap is closed when Ok packs them.
        edit->cmdClear[2]->click();
        QVERIFY(!edit->txtBookmark[2]->isVisibleTo(edit));
        QVERIFY(!edit->cmdClear[2]->isVisibleTo(edit));
        QCOMPARE(edit->txtBookmark[2]->text(), QString());
        QCOMPARE(edit->lblSection[2]->text(), QString());
        QCOMPARE(edit->Label1[2]->text(), QString());
        QCOMPARE(edit->txtID[2]->text(), QString());
        // Nothing changes before Ok.
        COMPARE_SLOT(readerSettings().bookmarkSlots()[2], sectionSlot(QStringLiteral("Mark 2"), 22));

        edit->cmdBookmark[1]->click();
        flushDeletes();
        QVERIFY(edit.isNull());
        // The marks that remain, in the order of their new slots: slot 2 now holds "Mark 3" with
        // section 23, and slot 3 holds "Mark 4" with section 24.
        const int kept[4] = {0, 1, 3, 4};
        for (int s = 0; s < 4; ++s)
            COMPARE_SLOT(readerSettings().bookmarkSlots()[s], sectionSlot(QStringLiteral("Mark %1").arg(kept[s]), 20 + kept[s]));
        for (int s = 4; s < 9; ++s)
            COMPARE_SLOT(readerSettings().bookmarkSlots()[s], slot(QString(), QString(), QString(), QStringLiteral("-1")));
        QCOMPARE(visibleSlotItems(m_main),
                 QStringList({QStringLiteral("3:20 Mark 0"), QStringLiteral("4:21 Mark 1"),
                              QStringLiteral("5:23 Mark 3"), QStringLiteral("6:24 Mark 4")}));

        // The next Add goes to slot 4, the first one emptied.
        QVERIFY(addThroughDialog(30, QStringLiteral("Refill")));
        COMPARE_SLOT(readerSettings().bookmarkSlots()[4], sectionSlot(QStringLiteral("Refill"), 30));
    }

    void cancelAfterClearChangesNothing()
    {
        Slots table;
        for (int s = 0; s < 3; ++s)
            table[s] = sectionSlot(QStringLiteral("Mark %1").arg(s), 10 + s);
        QVERIFY(openMain(table));
        const QStringList menuBefore = visibleSlotItems(m_main);
        QPointer<frmBookMark> edit = openEdit();
        QVERIFY(edit);
        // One row is cleared and another is retyped, so that both kinds of change are pending when
        // Cancel is pressed.
        edit->cmdClear[0]->click();
        edit->txtBookmark[1]->setText(QStringLiteral("edited"));
        edit->cmdBookmark[0]->click();
        flushDeletes();
        QVERIFY(edit.isNull());
        for (int s = 0; s < core::kBookmarkSlotCount; ++s)
            COMPARE_SLOT(readerSettings().bookmarkSlots()[s], table[s]);
        QCOMPARE(visibleSlotItems(m_main), menuBefore);

        // Opening again shows the table as it is, not the cleared row.
        edit = openEdit();
        QVERIFY(edit);
        QCOMPARE(edit->txtBookmark[0]->text(), QStringLiteral("Mark 0"));
        QCOMPARE(edit->txtBookmark[1]->text(), QStringLiteral("Mark 1"));
    }

    void editedDescriptionKeepsItsBlanks()
    {
        Slots table;
        table[0] = sectionSlot(QStringLiteral("One"), 12);
        table[1] = sectionSlot(QStringLiteral("Two"), 13);
        table[2] = sectionSlot(QStringLiteral("Three"), 14);
        QVERIFY(openMain(table));
        QPointer<frmBookMark> edit = openEdit();
        QVERIFY(edit);
        // Choosing the item again only raises the open dialog.
        QCOMPARE(openEdit(), edit.data());
        QCOMPARE(m_services->messageTexts(), QStringList());
        // Unlike the add dialog, this one does not trim. The caption checked below therefore has
        // three blanks after 12: the menu's own and the two that were typed.
        edit->txtBookmark[0]->setText(QStringLiteral("  spaced  "));
        edit->txtBookmark[1]->setText(QString());  // deleting the text by hand removes it
        QTest::keyClick(edit->txtBookmark[2], Qt::Key_Return);  // Enter is Ok
        flushDeletes();
        QVERIFY(edit.isNull());
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0],
                     slot(QStringLiteral("  spaced  "), QStringLiteral("12"), QStringLiteral("6"), QStringLiteral("12")));
        // "Two" lost its text and was dropped, so "Three" moves up from slot 2 to slot 1 with its
        // section, page and ID.
        COMPARE_SLOT(readerSettings().bookmarkSlots()[1], sectionSlot(QStringLiteral("Three"), 14));
        COMPARE_SLOT(readerSettings().bookmarkSlots()[2], slot(QString(), QString(), QString(), QStringLiteral("-1")));
        QCOMPARE(m_main->mnuBookMark[3]->text(), QStringLiteral("12   spaced  "));
        QCOMPARE(visibleSlotItems(m_main).size(), 2);
    }

    void descriptionWithoutPositiveIdentifier_data()
    {
        // Each of these identifiers reads as 0 or less through leadingNumber(), so the edit dialog
        // does not list the slot, whatever its description says.
        QTest::addColumn<QString>("id");
        QTest::newRow("empty") << "";
        QTest::newRow("cleared") << "-1";
        QTest::newRow("zero") << "0";
        QTest::newRow("letters") << "abc";
    }

    void descriptionWithoutPositiveIdentifier()
    {
        QFETCH(QString, id);
        Slots table;
        table[0] = sectionSlot(QStringLiteral("Listed"), 11);
        table[1] = slot(QStringLiteral("Unlisted"), QStringLiteral("12"), QStringLiteral("6"), id);
        table[2] = sectionSlot(QStringLiteral("Also listed"), 13);
        QVERIFY(openMain(table));
        QCOMPARE(visibleSlotItems(m_main).size(), 3);  // the menu looks at the description only
        QPointer<frmBookMark> edit = openEdit();
        QVERIFY(edit);
        QCOMPARE(m_services->messageTexts(), QStringList());
        QVERIFY(edit->txtBookmark[0]->isVisibleTo(edit));
        // A row keeps the number of its slot: the unlisted slot 1 leaves row 1 hidden and empty,
        // and slot 2 still appears in row 2.
        QVERIFY(!edit->txtBookmark[1]->isVisibleTo(edit));
        QVERIFY(!edit->lblSection[1]->isVisibleTo(edit));
        QVERIFY(!edit->Label1[1]->isVisibleTo(edit));
        QVERIFY(!edit->cmdClear[1]->isVisibleTo(edit));
        QCOMPARE(edit->txtBookmark[1]->text(), QString());
        QVERIFY(edit->txtBookmark[2]->isVisibleTo(edit));

        // The unlisted row holds no description, so Ok drops that bookmark although the reader
        // never saw it in the dialog. The menu goes from three items to two.
        edit->cmdBookmark[1]->click();
        flushDeletes();
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0], sectionSlot(QStringLiteral("Listed"), 11));
        COMPARE_SLOT(readerSettings().bookmarkSlots()[1], sectionSlot(QStringLiteral("Also listed"), 13));
        COMPARE_SLOT(readerSettings().bookmarkSlots()[2], slot(QString(), QString(), QString(), QStringLiteral("-1")));
        QCOMPARE(visibleSlotItems(m_main).size(), 2);
    }

    // The edit dialog fills its rows once, when it opens, and Ok writes those rows over slots 0 to
    // 8. A bookmark that another dialog put into slot 1 in the meantime is not among them and is
    // lost.
    void editOkDropsABookmarkAddedWhileItWasOpen()
    {
        Slots table;
        table[0] = sectionSlot(QStringLiteral("Old"), 11);
        QVERIFY(openMain(table));
        QPointer<frmBookMark> edit = openEdit();
        QVERIFY(edit);
        QVERIFY(addThroughDialog(15, QStringLiteral("Added meanwhile")));
        COMPARE_SLOT(readerSettings().bookmarkSlots()[1], sectionSlot(QStringLiteral("Added meanwhile"), 15));
        edit->cmdBookmark[1]->click();
        flushDeletes();
        COMPARE_SLOT(readerSettings().bookmarkSlots()[0], sectionSlot(QStringLiteral("Old"), 11));
        COMPARE_SLOT(readerSettings().bookmarkSlots()[1], slot(QString(), QString(), QString(), QStringLiteral("-1")));
    }

    // --- through the settings file ------------------------------------------------------------

    void slotsSurviveARestart()
    {
        Slots table;
        // Slot 9 has neither a menu item nor a row, but it must come through saving and loading
        // like the others.
        table[9] = slot(QStringLiteral("nine"), QStringLiteral("9"), QStringLiteral("5"), QStringLiteral("9"));
        QVERIFY(openMain(table));
        // The three additions fill slots 0, 1 and 2. They cover the values that are easily damaged
        // in a file: a section of a single blank, a description with outer blanks, and a cleared
        // slot with empty strings.
        QVERIFY(addThroughDialog(3, QStringLiteral("Unnumbered")));
        QVERIFY(addThroughDialog(21, QStringLiteral("Kept")));
        QVERIFY(addThroughDialog(22, QStringLiteral("Removed")));
        QPointer<frmBookMark> edit = openEdit();
        QVERIFY(edit);
        edit->txtBookmark[1]->setText(QStringLiteral("  Kept with blanks "));
        edit->cmdClear[2]->click();
        edit->cmdBookmark[1]->click();
        flushDeletes();
        const Slots before = readerSettings().bookmarkSlots();
        COMPARE_SLOT(before[0], slot(QStringLiteral("Unnumbered"), QStringLiteral(" "), QStringLiteral("2"), QStringLiteral("3")));
        COMPARE_SLOT(before[1], slot(QStringLiteral("  Kept with blanks "), QStringLiteral("21"), QStringLiteral("11"), QStringLiteral("21")));
        COMPARE_SLOT(before[2], slot(QString(), QString(), QString(), QStringLiteral("-1")));
        const QStringList menuBefore = visibleSlotItems(m_main);

        // Closing the main window saves the settings.
        m_main->close();
        flushDeletes();
        // The first window must be gone before a second is made. The pointer is set to null at
        // once, so that a failing check further down does not make cleanup() delete the window
        // twice.
        delete m_main;
        m_main = nullptr;

        // All forty keys are in the file, empty ones too.
        QSettings raw(testing::TestEnvironment::instance().settingsFile(), QSettings::IniFormat);
        raw.beginGroup(QStringLiteral("Settings"));
        const QStringList keys = raw.childKeys();
        // Each of the four field names is combined with the slot numbers 0 to 9, as in
        // BookMarkID4, which makes the forty keys.
        for (const char* field : {"BookMarkText", "BookMarkSection", "BookMarkPage", "BookMarkID"}) {
            for (int n = 0; n < 10; ++n)
                QVERIFY2(keys.contains(QLatin1String(field) + QString::number(n)),
                         qPrintable(QLatin1String(field) + QString::number(n)));
        }
        QCOMPARE(raw.value(QStringLiteral("BookMarkID4")).toString(), QStringLiteral("-1"));
        QCOMPARE(raw.value(QStringLiteral("BookMarkText8")).toString(), QString());
        raw.endGroup();

        // Clears the table in memory, as the next line confirms, so that the values compared after
        // LoadSettings() can have come from the file alone.
        testing::resetProgramState();
        QVERIFY(readerSettings().bookmarkSlots()[0].BookMarkText.isEmpty());
        core::LoadSettings();
        for (int s = 0; s < core::kBookmarkSlotCount; ++s)
            COMPARE_SLOT(readerSettings().bookmarkSlots()[s], before[s]);

        // The next start shows the same menu, and its items jump.
        m_main = new frmMain;
        QVERIFY(m_main->Form_Load());
        m_main->show();
        QVERIFY(m_main->openRecordSet());
        QCOMPARE(visibleSlotItems(m_main), menuBefore);
        QCOMPARE(m_main->mnuBookMark[3]->text(), QStringLiteral("  Unnumbered"));
        // Item 4 is slot 1, the bookmark whose description was edited; its ID 21 must have
        // survived the file for the jump to work.
        m_main->mnuBookMark[4]->trigger();
        QCOMPARE(currentId(m_main).toInt(), 21);
    }
};

// The moc include that follows is needed because the class with Q_OBJECT is defined in a .cpp file
// and not in a header.
VELATHRA_TEST_MAIN(TestBookmarks)
#include "tst_bookmarks.moc"
