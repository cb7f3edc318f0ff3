// Back and Forward: the page left by each kind of jump, a run of data-control steps as one entry,
// Back then Forward, Back then a new jump, a new history at a query and at UnQuery, the menu items'
// enabled state, their keys over the text boxes and the mouse's back and forward buttons.

#include "core/reader_settings.h"
#include "gui/platform/data_control.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "gui/search/frmAllNotes.h"
#include "gui/search/frmHeaders.h"
#include "gui/search/frmNoteSearch.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QtTest>

using namespace testing;

namespace {

// Forty sections, two a page; notes on sections 30 and 36.
QList<FixtureRow> bookRows()
{
    // List indexes start at 0 and sections at 1, so rows[29] is section 30 and rows[35] is section
    // 36. The note search and All Notes rows of the jump table land on these two notes, so moving
    // a note means changing the landed values as well.
    QList<FixtureRow> rows = simpleRows(40);
    rows[29].note = QStringLiteral("marker note");
    rows[35].note = QStringLiteral("another note");
    return rows;
}

// Each value needs a case in jump() and a row in eachJumpRecordsThePageLeft_data(). A value
// without a case falls out of the switch, and jump() returns false.
enum class Jump { Find, SectionList, ScrollBar, GotoPage, Headers, Bookmark, NoteSearch, AllNotes, DataLast };

}  // namespace

// Lets a Jump travel through QTest::addColumn and QFETCH, which store values by metatype. The
// macro specialises a Qt template, so it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(Jump)

class TestHistory : public ReadingWindowTest {
    Q_OBJECT

    frmMain* openMain() { return openOn(bookRows()); }

    // The tests read the history only through the enabled state of the two menu items and the
    // section at the top, so they hold however the entries are stored.
    bool canBack() const { return m_window->mnuBack->isEnabled(); }
    bool canForward() const { return m_window->mnuForward->isEnabled(); }
    void back() { m_window->mnuBack->trigger(); }
    void forward() { m_window->mnuForward->trigger(); }
    // Sections count from 1 and the combo box from 0: toSection(10) selects index 9.
    void toSection(int n) { m_window->cmbGoto->setCurrentIndex(n - 1); }
    // Emits the data control's own signal, so the step is tested without finding and clicking its
    // button.
    void next() { emit m_window->datMain->moveNextRequested(); }

    void findFirst(const QString& text)
    {
        m_window->txtFind->setText(text);
        m_window->cmdFind[2]->click();
    }

    // Makes the jump; false when a window it needs did not open.
    bool jump(Jump kind)
    {
        frmMain* w = m_window.get();
        switch (kind) {
        case Jump::Find: findFirst(QStringLiteral("Section 17 body")); return true;
        case Jump::SectionList: toSection(20); return true;
        // With two sections a page, page n begins with section 2n - 1: page 10 lands on 19, and
        // page 7 in the next case on 13.
        case Jump::ScrollBar: w->hsbMain->setValue(10); return true;
        case Jump::GotoPage: w->session().goToPage(7); return true;
        case Jump::Headers: {
            w->showHeadersIndex();
            auto* headers = w->findChild<frmHeaders*>();
            if (!headers)
                return false;
            // Row 24 counted from 0 is the 25th header, hence the landing on section 25.
            headers->lstAll->setCurrentRow(24);
            headers->cmdOk->click();
            return true;
        }
        case Jump::Bookmark:
            // The slot is written straight to the settings, so CreateMenu() has to run before the
            // menu entry is triggered. The numbers must agree with the fixture: at two sections a
            // page, section 33 is the first on page 17.
            core::readerSettings().setBookmarkSlot(0, {QStringLiteral("mark"), QStringLiteral("33"), QStringLiteral("17"),
                                               QStringLiteral("33")});
            w->CreateMenu();
            w->mnuBookMark[3]->trigger();
            return true;
        case Jump::NoteSearch: {
            w->showNoteSearch();
            auto* search = w->findChild<frmNoteSearch*>();
            if (!search)
                return false;
            search->txtNoteSearch->setText(QStringLiteral("marker"));
            search->cmdNoteSearch[0]->click();
            return true;
        }
        case Jump::AllNotes: {
            w->mnuAllNotes->trigger();
            auto* notes = w->findChild<frmAllNotes*>();
            if (!notes)
                return false;
            // Item 1 is the second note listed, the one on section 36. It must be made current
            // first, because Return acts on the current item.
            notes->lstNotes->setCurrentItem(notes->lstNotes->topLevelItem(1));
            QTest::keyClick(notes->lstNotes, Qt::Key_Return);
            return true;
        }
        case Jump::DataLast: emit w->datMain->moveLastRequested(); return true;
        }
        return false;
    }

private slots:
    void eachJumpRecordsThePageLeft_data()
    {
        QTest::addColumn<Jump>("kind");
        // The section expected at the top after the jump, and again after Back and then Forward.
        QTest::addColumn<int>("landed");
        QTest::newRow("find") << Jump::Find << 17;
        QTest::newRow("section list") << Jump::SectionList << 20;
        QTest::newRow("page scroll bar") << Jump::ScrollBar << 19;
        QTest::newRow("goto page") << Jump::GotoPage << 13;
        QTest::newRow("headers index") << Jump::Headers << 25;
        QTest::newRow("bookmark") << Jump::Bookmark << 33;
        QTest::newRow("note search") << Jump::NoteSearch << 30;
        QTest::newRow("all notes") << Jump::AllNotes << 36;
        QTest::newRow("data control, last") << Jump::DataLast << 40;
    }
    void eachJumpRecordsThePageLeft()
    {
        QFETCH(Jump, kind);
        QFETCH(int, landed);
        QVERIFY(openMain());
        QCOMPARE(topId(), 1);
        QVERIFY(!canBack());
        QVERIFY(!canForward());
        QVERIFY(jump(kind));
        QCOMPARE(topId(), landed);
        QVERIFY(canBack());
        QVERIFY(!canForward());

        // Back shows the page left with the sections per page of now.
        m_window->mnuPara[2]->trigger();
        back();
        QCOMPARE(topId(), 1);
        const QString page = m_window->pageText();
        QVERIFY(page.startsWith(QStringLiteral("Section 1 body text.")));
        QVERIFY(page.contains(QStringLiteral("Section 2 body text.")));
        QVERIFY(!page.contains(QStringLiteral("Section 3 body text.")));
        // One jump makes one entry: Back uses it up and leaves the landing page for Forward.
        QVERIFY(!canBack());
        QVERIFY(canForward());

        forward();
        QCOMPARE(topId(), landed);
        QVERIFY(canBack());
        QVERIFY(!canForward());
        QVERIFY(m_ui->messages.isEmpty());
    }

    void aRunOfDataControlStepsIsOneEntry()
    {
        QVERIFY(openMain());
        next();
        next();
        next();
        QCOMPARE(topId(), 4);
        findFirst(QStringLiteral("Section 20 body"));
        QCOMPARE(topId(), 20);
        next();
        next();
        QCOMPARE(topId(), 22);
        // A step back after the steps on is the same run.
        emit m_window->datMain->movePreviousRequested();
        QCOMPARE(topId(), 21);

        // Back is pressed until its item greys, so the list shows every entry and an extra one
        // fails the comparison.
        QList<int> visited;
        while (canBack()) {
            back();
            visited << topId();
        }
        // From 21, Back gives 20, where the second run began, then 4, the page the find left, then
        // 1, where the first run began. The pages passed inside a run (2, 3 and 22) do not appear.
        QCOMPARE(visited, (QList<int>{20, 4, 1}));
        visited.clear();
        while (canForward()) {
            forward();
            visited << topId();
        }
        // Forward ends at 21, where the reader stood when Back was first pressed, and not at 22,
        // the furthest step of the run.
        QCOMPARE(visited, (QList<int>{4, 20, 21}));
    }

    void aJumpAfterBackDropsTheForwardEntries()
    {
        QVERIFY(openMain());
        toSection(10);
        toSection(20);
        back();
        QCOMPARE(topId(), 10);
        QVERIFY(canForward());
        // Back left 20 as the Forward entry. The jump to 30 drops it and records 10, so the two
        // Backs that follow show 10 and 1.
        toSection(30);
        QCOMPARE(topId(), 30);
        QVERIFY(!canForward());
        back();
        QCOMPARE(topId(), 10);
        back();
        QCOMPARE(topId(), 1);
        QVERIFY(!canBack());
        // A step after Back drops them as well.
        forward();
        QCOMPARE(topId(), 10);
        // Forward still held 30 here. The step to 11 drops it and records 10 as the start of a new
        // run.
        next();
        QVERIFY(!canForward());
        back();
        QCOMPARE(topId(), 10);
    }

    void nothingIsRecorded_data()
    {
        // Selects the case in the switch of nothingIsRecorded(); a new row needs a new case there.
        QTest::addColumn<int>("what");
        QTest::addColumn<QStringList>("messages");
        const QString noMore = QStringLiteral("No more text found with your attributes.");
        QTest::newRow("a jump to the section at the top") << 0 << QStringList();
        QTest::newRow("a find that finds nothing")
            << 1
            << QStringList{noMore, QStringLiteral("There were no more paragraphs found containing your search text.")};
        QTest::newRow("a step before the first section") << 2 << QStringList();
        QTest::newRow("a bookmark of a section not in the book") << 3 << QStringList{noMore};
    }
    void nothingIsRecorded()
    {
        QFETCH(int, what);
        QFETCH(QStringList, messages);
        QVERIFY(openMain());
        // Going to 5 and back leaves one Forward entry and nothing for Back. Anything recorded by
        // mistake would then show twice: Back would be enabled and Forward greyed.
        toSection(5);
        back();
        QCOMPARE(topId(), 1);
        QVERIFY(canForward());
        switch (what) {
        case 0: m_window->session().jumpToSection(QStringLiteral("1")); break;
        case 1: findFirst(QStringLiteral("zephyrine")); break;
        case 2: emit m_window->datMain->movePreviousRequested(); break;
        case 3: m_window->session().goToSection(99); break;
        }
        QCOMPARE(topId(), 1);
        QVERIFY(!canBack());
        // Nothing was recorded, so Forward is still there to undo the Back.
        QVERIFY(canForward());
        // Compares the whole list in order, so an extra message box fails as well as a missing
        // one.
        QCOMPARE(m_ui->messageTexts(), messages);
    }

    void aQueryAndUnQueryStartANewHistory()
    {
        QVERIFY(openMain());
        // Puts an entry in the history first; without it the greyed Back after the query would
        // prove nothing.
        toSection(10);
        QVERIFY(canBack());
        QString error;
        // The pattern matches section 1 and sections 10 to 19, so the next record after 1 is 10,
        // as the step below expects.
        QVERIFY(m_window->session().applyQuery(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*Section 1*'"),
                                               QString(), false, &error));
        QCOMPARE(topId(), 1);
        QVERIFY(!canBack());
        QVERIFY(!canForward());
        // In the query result, steps and jumps go into the new history.
        next();
        QCOMPARE(topId(), 10);
        findFirst(QStringLiteral("Section 15 body"));
        QCOMPARE(topId(), 15);
        // Leaves an entry on each side, 1 for Back and 15 for Forward, so the checks after UnQuery
        // show that both are cleared.
        back();
        QCOMPARE(topId(), 10);
        QVERIFY(canForward());
        m_window->cmdQuery[1]->click();
        QVERIFY(!m_window->session().flags().QueryActive);
        QVERIFY(!canBack());
        QVERIFY(!canForward());
    }

    void menuKeysAndMouseButtons()
    {
        QVERIFY(openMain());
        QCOMPARE(m_window->mnuBack->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Left));
        QCOMPARE(m_window->mnuForward->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Right));
        toSection(10);
        // The keys are the menu's even where a text box has a use for them.
        m_window->txtNote->setFocus();
        QTest::keyClick(m_window->txtNote, Qt::Key_Left, Qt::AltModifier);
        QCOMPARE(topId(), 1);
        m_window->txtFind->setFocus();
        QTest::keyClick(m_window->txtFind, Qt::Key_Right, Qt::AltModifier);
        QCOMPARE(topId(), 10);

        // The mouse's buttons over a control, over a frame, and the release alone does nothing.
        QTest::mouseClick(m_window->txtMain->viewport(), Qt::BackButton);
        QCOMPARE(topId(), 1);
        QTest::mouseClick(m_window->famMove, Qt::ForwardButton);
        QCOMPARE(topId(), 10);
        // Back is enabled at this point, with 1 to return to, so staying on 10 shows that the
        // release was ignored and not that there was nowhere to go.
        QTest::mouseRelease(m_window->txtNote->viewport(), Qt::BackButton);
        QCOMPARE(topId(), 10);
        QTest::mouseClick(m_window->cmbGoto, Qt::BackButton);
        QCOMPARE(topId(), 1);
        QVERIFY(!canBack());
        QVERIFY(m_ui->messages.isEmpty());
    }
};

VELATHRA_TEST_MAIN(TestHistory)
#include "tst_history.moc"
