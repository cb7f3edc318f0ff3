// Resume Reading and the reading plan window in the reading window: the menu places and Ctrl+R,
// the place after Exit, Ctrl+R inside and outside a query, the plan set up with today set by the
// platform seam, today's portion shown and marked, absurd numbers refused, the list of days (Enter
// shows a day, unticking unmarks it), pages read counted while the window is active, and a book
// never given a plan left as it was.

#include "core/plan/read_tracker.h"
#include "gui/plan/frmReadingPlan.h"
#include "gui/plan/plan_keeper.h"
#include "gui/platform/data_control.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace testing;

namespace {

QStringList readMarks(const QString& path)
{
    return readColumn(path, "SELECT substr(item, 6) FROM tblReadingPlan WHERE substr(item, 1, 5) = 'Read:' "
                            "ORDER BY CAST(substr(item, 6) AS INTEGER)");
}

}  // namespace

class TestReadingPlanWindow : public ReadingWindowTest {
    Q_OBJECT

    QAction* resumeItem() const { return m_window->findChild<QAction*>(QStringLiteral("mnuResume")); }
    void toSection(int n) { m_window->cmbGoto->setCurrentIndex(n - 1); }

    frmReadingPlan* openPlan()
    {
        m_window->findChild<QAction*>(QStringLiteral("mnuReadingPlan"))->trigger();
        return qobject_cast<frmReadingPlan*>(m_window->openWindow(QStringLiteral("frmReadingPlan")));
    }
    // Sections a day (or days), from the first day, set with the window's own controls.
    void setPlan(frmReadingPlan* w, bool aDay, const QString& count, const QDate& firstDay)
    {
        (aDay ? w->optSectionsADay : w->optFinishInDays)->setChecked(true);
        (aDay ? w->txtSectionsADay : w->txtFinishInDays)->setText(count);
        w->txtFirstDay->setText(firstDay.toString(Qt::ISODate));
        w->cmdSetPlan->click();
    }

private slots:
    void init() { ReadingWindowTest::init(); }
    void cleanup() { ReadingWindowTest::cleanup(); }

    void menuPlacesAndKeys()
    {
        QVERIFY(openOn(simpleRows(10)));
        const QList<QAction*> view = m_window->mnuMain[2]->actions();
        QVERIFY(resumeItem());
        QCOMPARE(resumeItem()->text(), QStringLiteral("&Resume Reading"));
        QCOMPARE(view.indexOf(resumeItem()) + 1, view.indexOf(m_window->mnuBack));
        QVERIFY(view.at(view.indexOf(resumeItem()) - 1)->isSeparator());
        QCOMPARE(resumeItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
        const QList<QAction*> tools = m_window->mnuMain[3]->actions();
        auto* planItem = m_window->findChild<QAction*>(QStringLiteral("mnuReadingPlan"));
        QCOMPARE(planItem->text(), QStringLiteral("Reading &Plan..."));
        QCOMPARE(tools.indexOf(planItem), tools.indexOf(m_window->mnuAllNotes) + 1);
        // Ctrl+R is no other item's.
        for (QAction* a : m_window->menuBar()->findChildren<QAction*>()) {
            if (a != resumeItem())
                QVERIFY2(!a->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_R)), qPrintable(a->objectName()));
        }
        // With no place kept, there is nowhere to resume.
        QVERIFY(!resumeItem()->isEnabled());
    }

    // The place of the last run, kept by Exit, is where Ctrl+R goes: a jump Back undoes.
    void resumeAfterExit()
    {
        QVERIFY(openOn(simpleRows(30)));
        toSection(9);
        QCOMPARE(topId(), 9);
        m_window->mnuFile[4]->trigger();
        QVERIFY(m_window.restart());
        QCOMPARE(topId(), 1);
        QVERIFY(resumeItem()->isEnabled());
        QTest::keyClick(m_window.get(), Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(topId(), 9);
        QVERIFY(!resumeItem()->isEnabled());
        QVERIFY(m_window->mnuBack->isEnabled());
        m_window->mnuBack->trigger();
        QCOMPARE(topId(), 1);
        QVERIFY(resumeItem()->isEnabled());
        m_window->mnuForward->trigger();
        QCOMPARE(topId(), 9);
        // Starting and ending without moving keeps the place of before.
        QVERIFY(m_window.restart());
        QVERIFY(m_window.restart());
        m_window->txtNote->setFocus();
        QTest::keyClick(m_window->txtNote, Qt::Key_R, Qt::ControlModifier);
        QCOMPARE(topId(), 9);
        QVERIFY(m_ui->messages.isEmpty());
    }

    // During a query the place goes through the query's sections, as a bookmark does.
    void resumeInsideAQuery()
    {
        QVERIFY(openOn(simpleRows(30)));
        toSection(25);
        QVERIFY(m_window.restart());
        QString error;
        QVERIFY(m_window->session().applyQuery(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*Section 1*'"),
                                               QString(), false, &error));
        QCOMPARE(topId(), 1);
        resumeItem()->trigger();
        QCOMPARE(m_ui->messageTexts(), QStringList{QStringLiteral("No more text found with your attributes.")});
        QCOMPARE(topId(), 1);
        m_ui->clear();
        QVERIFY(m_window->session().applyQuery(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*Section 2*'"),
                                               QString(), false, &error));
        resumeItem()->trigger();
        QCOMPARE(topId(), 25);
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(m_window->session().flags().QueryActive);
    }

    // The plan under a set today: today's portion, Read Today's Portion, Mark as Read, progress
    // and the days behind; absurd numbers refused with a message and nothing kept.
    void planWindow()
    {
        QVERIFY(openOn(simpleRows(20)));
        m_ui->todayValue = QDate(2027, 1, 4);
        frmReadingPlan* w = openPlan();
        QVERIFY(w);
        QCOMPARE(w->txtFirstDay->text(), QStringLiteral("2027-01-04"));
        QVERIFY(!w->cmdMarkRead->isEnabled());

        setPlan(w, true, QStringLiteral("51"), QDate(2027, 1, 1));
        QCOMPARE(m_ui->messages.size(), 1);
        QVERIFY(m_ui->messages[0].text.contains(QStringLiteral("from 1 to 50")));
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Exclamation);
        QVERIFY(!w->state().setup);
        QVERIFY(readField(workBookPath(), 1, QStringLiteral("ID")).isValid());
        QVERIFY(readMarks(workBookPath()).isEmpty());
        m_ui->clear();
        setPlan(w, false, QStringLiteral("21"), QDate(2027, 1, 1));
        QVERIFY(m_ui->messages.value(0).text.contains(QStringLiteral("more than 20 days")));
        QCOMPARE(w->focusWidget(), w->txtFinishInDays);
        m_ui->clear();
        w->txtFirstDay->setText(QStringLiteral("31.12.2027"));
        w->txtSectionsADay->setText(QStringLiteral("3"));
        w->optSectionsADay->setChecked(true);
        w->cmdSetPlan->click();
        QVERIFY(m_ui->messages.value(0).text.contains(QStringLiteral("as a date")));
        QCOMPARE(w->focusWidget(), w->txtFirstDay);
        QVERIFY(!w->state().setup);
        m_ui->clear();

        setPlan(w, true, QStringLiteral("3"), QDate(2027, 1, 1));
        QVERIFY(m_ui->messages.isEmpty());
        QCOMPARE(w->lblToday->text(), QStringLiteral("Day 4 of 7: sections 10 to 12, pages 5 to 6"));
        QCOMPARE(w->lstDays->count(), 7);
        QCOMPARE(w->lblProgress->text(), QStringLiteral("0 of 20 sections read"));
        QCOMPARE(w->lblSchedule->text(), QStringLiteral("3 days behind the plan"));
        w->cmdReadToday->click();
        QCOMPARE(topId(), 10);
        w->cmdMarkRead->click();
        QCOMPARE(readMarks(workBookPath()), (QStringList{"10", "11", "12"}));
        QCOMPARE(w->lblProgress->text(), QStringLiteral("3 of 20 sections read"));
        QCOMPARE(w->lstDays->item(3)->checkState(), Qt::Checked);

        // Enter on a day shows it; ticking a day marks it, unticking unmarks it.
        w->lstDays->setCurrentRow(1);
        w->lstDays->setFocus();
        QTest::keyClick(w->lstDays, Qt::Key_Return);
        QCOMPARE(topId(), 4);
        w->lstDays->item(0)->setCheckState(Qt::Checked);
        QTRY_COMPARE(readMarks(workBookPath()).size(), 6);
        // Days 1 and 4 read on day 4: one of the three days before today is still to read.
        QCOMPARE(w->lblSchedule->text(), QStringLiteral("1 day behind the plan"));
        w->lstDays->item(3)->setCheckState(Qt::Unchecked);
        QTRY_COMPARE(readMarks(workBookPath()), (QStringList{"1", "2", "3"}));
        // A clock set forward shows the later day's portion, and the days missed as behind.
        m_ui->todayValue = QDate(2027, 1, 30);
        w->refresh();
        QCOMPARE(w->lblToday->text(), QStringLiteral("Day 7 of 7: sections 19 to 20, page 10"));
        QVERIFY(w->lblSchedule->text().startsWith(QStringLiteral("6 days behind the plan")));
        QVERIFY(m_ui->messages.isEmpty());
    }

    // A page on the screen for 20 seconds of the window active counts as read when the reader
    // moves on, only in a book with a plan.
    void pagesReadAreMarked()
    {
        QVERIFY(openOn(simpleRows(20)));
        QVERIFY(waitActive(m_window.get()));
        qint64 now = 0;
        m_window->planKeeper().tracker().setClock([&now] { return now; });
        const QByteArray before = fileBytes(workBookPath());
        now += 60000;
        emit m_window->datMain->moveNextRequested();
        // No plan: nothing is written into the book.
        QCOMPARE(fileBytes(workBookPath()), before);

        m_ui->todayValue = QDate(2027, 1, 1);
        frmReadingPlan* w = openPlan();
        setPlan(w, true, QStringLiteral("4"), QDate(2027, 1, 1));
        w->close();
        QVERIFY(waitActive(m_window.get()));
        m_window->planKeeper().tracker().setActive(true);
        toSection(5);  // the page of sections 5 to 8
        now += 19000;
        toSection(9);
        QVERIFY(readMarks(workBookPath()).isEmpty());
        now += 20000;
        toSection(13);
        QCOMPARE(readMarks(workBookPath()), (QStringList{"9", "10", "11", "12"}));
        // Time the window is not active does not count.
        m_window->planKeeper().tracker().setActive(false);
        now += 60000;
        toSection(1);
        QCOMPARE(readMarks(workBookPath()).size(), 4);
        // Ending the program is moving on too.
        m_window->planKeeper().tracker().setActive(true);
        toSection(17);
        now += 20000;
        QVERIFY(m_window.restart());
        QCOMPARE(readMarks(workBookPath()), (QStringList{"9", "10", "11", "12", "17", "18", "19", "20"}));
        QVERIFY(m_ui->messages.isEmpty());
    }
};

VELATHRA_TEST_MAIN(TestReadingPlanWindow)
#include "tst_reading_plan_window.moc"
