// The Find All window and the find keys of the reading window: where the command is and what its
// keys do, the window filled from the find box, its list following the typed text, the jump from a
// line with its history entry and selection, the marks on the page, and what a screen reader hears.

#include "core/reader_settings.h"
#include "core/search/find_all.h"
#include "gui/platform/text_box.h"
#include "gui/platform/units.h"
#include "gui/reading/main_window.h"
#include "gui/search/frmFindAll.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace testing;

namespace {

QList<FixtureRow> bookRows()
{
    return {
        {1, QStringLiteral("1"), 1, QStringLiteral("The first section speaks of light."), QVariant()},
        {2, QStringLiteral("2"), 1, QStringLiteral("Nothing here."), QVariant()},
        {3, QStringLiteral("3"), 2, QStringLiteral("Mercy upon mercy, and mercy again."), QVariant()},
        {4, QStringLiteral("4"), 2, QStringLiteral("Words without it."), QVariant()},
        {5, QStringLiteral("5"), 3, QStringLiteral("Other words."), QVariant()},
        {6, QStringLiteral("6"), 3, QStringLiteral("More words."), QVariant()},
        {7, QStringLiteral("7"), 4, QStringLiteral("A night of mercy and light."), QStringLiteral("light note")},
        {8, QStringLiteral("8"), 4, QStringLiteral("The last section, without."), QVariant()},
    };
}

}  // namespace

class TestFindAllWindow : public ReadingWindowTest {
    Q_OBJECT

    frmFindAll* openFindAll()
    {
        m_window->mnuFindAll->trigger();
        const QList<frmFindAll*> windows = m_window->findChildren<frmFindAll*>();
        if (windows.size() != 1 || !QTest::qWaitForWindowExposed(windows.first()))
            return nullptr;
        return windows.first();
    }

    static QStringList lines(const frmFindAll* window)
    {
        QStringList texts;
        const QAbstractItemModel* model = window->lstFound->model();
        for (int i = 0; i < model->rowCount(); ++i)
            texts << model->index(i, 0).data().toString();
        return texts;
    }

private slots:
    void commandAndKeys()
    {
        QVERIFY(openOn(bookRows()));
        // Edit: "&Copy", a separator, then the item; the menu array keeps its one item.
        const QList<QAction*> edit = m_window->mnuMain[1]->actions();
        QCOMPARE(edit.size(), 3);
        QCOMPARE(edit[0], m_window->mnuEdit[0]);
        QVERIFY(edit[1]->isSeparator());
        QCOMPARE(edit[2], m_window->mnuFindAll);
        QCOMPARE(m_window->mnuFindAll->text(), QStringLiteral("Find &All..."));
        QCOMPARE(m_window->mnuFindAll->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));

        // Ctrl+F: the find box with its text selected, from wherever the focus was.
        m_window->txtFind->setText(QStringLiteral("mercy"));
        m_window->txtNote->setFocus();
        QTest::keyClick(m_window->txtNote, Qt::Key_F, Qt::ControlModifier);
        QTRY_VERIFY(m_window->txtFind->hasFocus());
        QCOMPARE(m_window->txtFind->selectedText(), QStringLiteral("mercy"));

        // F3 is "&Next": the section that holds it (its first occurrence, at the page's very
        // start, left unselected), then the next such section with its occurrence selected, then
        // the two messages of a search that finds no more.
        QTest::keyClick(m_window->txtFind, Qt::Key_F3);
        QCOMPARE(topId(), 3);
        QCOMPARE(m_window->txtMain->selStart(), 0);
        QTest::keyClick(m_window->txtMain, Qt::Key_F3);
        QCOMPARE(topId(), 7);
        QCOMPARE(m_window->txtMain->selStart(), 11);
        QCOMPARE(m_window->txtMain->selText(), QStringLiteral("mercy"));
        QVERIFY(m_ui->messages.isEmpty());
        QTest::keyClick(m_window->txtMain, Qt::Key_F3);
        QCOMPARE(topId(), 7);
        QCOMPARE(m_ui->messageTexts(), (QStringList{QStringLiteral("No more text found with your attributes."),
                                                    QStringLiteral("There were no more paragraphs found containing "
                                                                   "your search text.")}));
        m_ui->messages.clear();

        // Shift+F3 is still three sections a page.
        QTest::keyClick(m_window->txtMain, Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(core::readerSettings().display().ParagraphsPerPage, qint16(3));
        QVERIFY(m_window->mnuPara[3]->isChecked());
    }

    void windowTakesTheFindBoxAndFollowsTheTyping()
    {
        QVERIFY(openOn(bookRows()));
        m_window->txtFind->setText(QStringLiteral(" mercy "));
        m_window->optFind[0]->setChecked(true);
        frmFindAll* window = openFindAll();
        QVERIFY(window);
        QVERIFY(!window->isModal());
        QCOMPARE(window->windowTitle(), QStringLiteral("Find All"));
        QCOMPARE(window->txtFindAll->text(), QStringLiteral("mercy"));
        QCOMPARE(window->lblFind->buddy(), window->txtFindAll);
        QVERIFY(window->optFindAll[0]->isChecked());
        QVERIFY(window->chkSearchIn[0]->isChecked());
        QVERIFY(!window->chkSearchIn[1]->isChecked());
        // Whole Word: "mercy," is not found, " mercy " in both sections is.
        QTRY_COMPARE(window->lblCount->text(), QStringLiteral("2 sections, 2 matches"));
        QCOMPARE(lines(window), (QStringList{QStringLiteral("3  Page 2:  Mercy upon mercy, and mercy again."),
                                             QStringLiteral("7  Page 4:  A night of mercy and light.")}));

        window->optFindAll[1]->setChecked(true);
        QTRY_COMPARE(window->lblCount->text(), QStringLiteral("2 sections, 4 matches"));
        QCOMPARE(lines(window).first(), QStringLiteral("3  Page 2:  Mercy upon mercy, and mercy again.  (3 matches)"));

        // Typing: nothing changes before the pause, the list follows after it.
        window->txtFindAll->setFocus();
        window->txtFindAll->selectAll();
        QTest::keyClicks(window->txtFindAll, QStringLiteral("light"));
        QVERIFY(window->searching());
        QCOMPARE(window->lblCount->text(), QStringLiteral("2 sections, 4 matches"));
        QTRY_COMPARE(window->lblCount->text(), QStringLiteral("2 sections, 2 matches"));
        window->chkSearchIn[1]->setChecked(true);
        QTRY_COMPARE(window->lblCount->text(), QStringLiteral("2 sections, 3 matches"));

        // Empty, or a text found nowhere, says so.
        window->txtFindAll->clear();
        window->searchNow();
        QCOMPARE(window->lblCount->text(),
                 QStringLiteral("Type the text to look for: every section that holds it is listed here."));
        QCOMPARE(window->lstFound->model()->rowCount(), 0);
        window->txtFindAll->setText(QString(10000, QLatin1Char('z')));
        window->searchNow();
        QCOMPARE(window->lblCount->text(), QStringLiteral("No section holds this text."));

        // One at a time: the item again brings the same window to the front.
        m_window->mnuFindAll->trigger();
        QCOMPARE(m_window->findChildren<frmFindAll*>().size(), 1);
        // Esc closes it.
        QTest::keyClick(window->lstFound, Qt::Key_Escape);
        QTRY_VERIFY(m_window->findChildren<frmFindAll*>().isEmpty());
        QVERIFY(m_ui->messages.isEmpty());
    }

    void enterJumpsWithHistoryAndMarks_data()
    {
        QTest::addColumn<bool>("doubleClick");
        QTest::newRow("Enter") << false;
        QTest::newRow("double-click") << true;
    }
    void enterJumpsWithHistoryAndMarks()
    {
        QFETCH(bool, doubleClick);
        QVERIFY(openOn(bookRows()));
        QVERIFY(!m_window->mnuBack->isEnabled());
        frmFindAll* window = openFindAll();
        QVERIFY(window);
        window->txtFindAll->setText(QStringLiteral("light"));
        window->searchNow();
        QCOMPARE(window->lstFound->model()->rowCount(), 2);
        // The page shown has its match marked.
        QTRY_COMPARE(m_window->txtMain->extraSelections().size(), 1);
        const QModelIndex second = window->lstFound->model()->index(1, 0);
        window->lstFound->setCurrentIndex(second);
        if (doubleClick) {
            const QPoint at = window->lstFound->visualRect(second).center();
            QTest::mouseClick(window->lstFound->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(window->lstFound->viewport(), Qt::LeftButton, {}, at);
        } else {
            QTest::keyClick(window->lstFound, Qt::Key_Return);
        }
        // The page begins with the section, its first match selected; the window stays.
        QCOMPARE(topId(), 7);
        QCOMPARE(m_window->txtMain->selText(), QStringLiteral("light"));
        QCOMPARE(m_window->txtMain->selStart(), 21);
        QVERIFY(window->isVisible());
        QVERIFY(m_ui->messages.isEmpty());
        // Every match on the new page is marked: the one of its single section.
        const QList<QTextEdit::ExtraSelection> marks = m_window->txtMain->extraSelections();
        QCOMPARE(marks.size(), 1);
        QCOMPARE(marks[0].cursor.selectedText(), QStringLiteral("light"));
        const core::DisplaySettings& colours = core::readerSettings().display();
        QCOMPARE(marks[0].format.background().color(),
                 platform::colorFromPacked(core::search::markColour(colours.ForeColor, colours.BackColor)));
        // A history entry: Back shows the first page again.
        QVERIFY(m_window->mnuBack->isEnabled());
        m_window->mnuBack->trigger();
        QCOMPARE(topId(), 1);
        // Closed, the marks go.
        window->close();
        QTRY_VERIFY(m_window->txtMain->extraSelections().isEmpty());
    }

    // During a query the list holds the query's sections only, and the count line says so; a jump
    // keeps the query in effect.
    void insideAQuery()
    {
        QVERIFY(openOn(bookRows()));
        QString error;
        QVERIFY2(m_window->session().applyQuery(
                     QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*night*' OR body LIKE '*first*'"),
                     QStringLiteral("night"), false, &error),
                 qPrintable(error));
        frmFindAll* window = openFindAll();
        QVERIFY(window);
        window->txtFindAll->setText(QStringLiteral("mercy"));
        window->searchNow();
        QCOMPARE(window->lblCount->text(), QStringLiteral("1 section of your query, 1 match"));
        QTest::keyClick(window->lstFound, Qt::Key_Return);
        QCOMPARE(topId(), 7);
        QVERIFY(m_window->session().flags().QueryActive);
        // UnQuery: the list is the whole book's again.
        m_window->cmdQuery[1]->click();
        QTRY_COMPARE(window->lblCount->text(), QStringLiteral("2 sections, 4 matches"));
    }

    void screenReadersHearTheLines()
    {
        QVERIFY(openOn(bookRows()));
        frmFindAll* window = openFindAll();
        QVERIFY(window);
        QCOMPARE(window->txtFindAll->accessibleName(), QStringLiteral("Find:"));
        QCOMPARE(window->lstFound->accessibleName(), QStringLiteral("Sections found"));
        // The two boxes say where they search, as their line does.
        QCOMPARE(window->lblSearchIn->text(), QStringLiteral("Search in:"));
        for (const QCheckBox* box : window->chkSearchIn)
            QCOMPARE(box->accessibleDescription(), QStringLiteral("Search in:"));
        window->txtFindAll->setText(QStringLiteral("mercy"));
        window->searchNow();
        // The count line goes with the box and the list, which hold the focus while the reader
        // types and picks, so that its change is told where the reader is.
        QCOMPARE(window->txtFindAll->accessibleDescription(), QStringLiteral("2 sections, 4 matches"));
        QCOMPARE(window->lstFound->accessibleDescription(), QStringLiteral("2 sections, 4 matches"));
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window->lstFound);
        QVERIFY(list);
        QStringList heard;
        for (int i = 0; i < list->childCount(); ++i)
            heard << list->child(i)->text(QAccessible::Name);
        QCOMPARE(heard, lines(window));
        QCOMPARE(heard.size(), 2);
        QCOMPARE(QAccessible::queryAccessibleInterface(window->lblCount)->text(QAccessible::Name),
                 QStringLiteral("2 sections, 4 matches"));
    }
};

VELATHRA_TEST_MAIN(TestFindAllWindow)
#include "tst_find_all_window.moc"
