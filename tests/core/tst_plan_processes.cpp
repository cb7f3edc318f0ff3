// The reading plan and the reader's place with the program in processes of its own: read marks
// that survive a kill -9, two copies marking different days of one book (the marks of both kept,
// the plan set last winning), a read-only book refusing the plan, and the place kept by Exit and by
// SIGTERM, where Resume Reading goes at the next start.

#include "crash/driver_client.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <linux/capability.h>
#include <sys/prctl.h>

using namespace testing;

namespace {

// Root writes to any file whatever its permissions; the program the child becomes without
// CAP_DAC_OVERRIDE in its bounding set finds a read-only file read-only.
void withoutPermissionOverride()
{
    ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
}

// Every item of the plan table, "item=value" ("Read:<ID>" alone: the day a mark was made is the
// scripted today's, and only which sections are read counts), as another program reads them.
QStringList planItems(const QString& path)
{
    return readColumn(path, "SELECT CASE WHEN substr(item, 1, 5) = 'Read:' THEN item ELSE item || '=' || value END "
                            "FROM tblReadingPlan ORDER BY item");
}

}  // namespace

class TestPlanProcesses : public QObject {
    Q_OBJECT

    QString m_folder;
    QString bookPath() const { return m_folder + QStringLiteral("/korvin.mdb"); }

private slots:
    void init()
    {
        TestEnvironment::instance().clearSettings();
        m_folder = workFile(QStringLiteral("plan-processes"));
        QDir(m_folder).removeRecursively();
        QVERIFY(QDir().mkpath(m_folder));
        makeFixtureBook(bookPath(), simpleRows(20));
    }

    void marksSurviveKill()
    {
        DriverProcess program;
        QCOMPARE(program.start(m_folder), QByteArray("ok ready"));
        QCOMPARE(program.command("plan 2"), QByteArray("ok"));
        QCOMPARE(program.command("markday 1"), QByteArray("ok"));
        QCOMPARE(program.command("markday 3"), QByteArray("ok"));
        // Killed the moment the marking has answered: nothing waits for an orderly end.
        program.process().kill();
        QVERIFY(program.process().waitForFinished(10000));
        QCOMPARE(integrityCheck(bookPath()), QStringLiteral("ok"));
        QCOMPARE(planItems(bookPath()), (QStringList{"Count=2", "FirstDay=2026-06-01", "Kind=SectionsADay", "Read:1",
                                                     "Read:2", "Read:5", "Read:6"}));
        QCOMPARE(storedNotes(bookPath()).size(), 20);
    }

    void twoCopiesMarkDifferentDays()
    {
        DriverProcess first, second;
        QCOMPARE(first.start(m_folder), QByteArray("ok ready"));
        QCOMPARE(second.start(m_folder), QByteArray("ok ready"));
        QCOMPARE(first.command("plan 2"), QByteArray("ok"));
        QCOMPARE(second.command("plan 3"), QByteArray("ok"));
        // Each marks a day of the plan it set: the first sections 1 and 2, the second 4 to 6.
        QCOMPARE(first.command("markday 1"), QByteArray("ok"));
        QCOMPARE(second.command("markday 2"), QByteArray("ok"));
        QVERIFY(first.quit());
        QVERIFY(second.quit());
        QCOMPARE(planItems(bookPath()), (QStringList{"Count=3", "FirstDay=2026-06-01", "Kind=SectionsADay", "Read:1",
                                                     "Read:2", "Read:4", "Read:5", "Read:6"}));
    }

    void readOnlyBookRefusesThePlan()
    {
        QVERIFY(QFile::setPermissions(bookPath(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
        const auto restore = qScopeGuard([this] { QFile::setPermissions(bookPath(), QFile::ReadOwner | QFile::WriteOwner); });
        const QByteArray before = fileBytes(bookPath());
        DriverProcess program;
        QCOMPARE(program.start(m_folder, withoutPermissionOverride), QByteArray("ok ready"));
        const QList<DriverMessage> told = DriverProcess::messagesOf(program.command("plan 2"));
        QCOMPARE(told.size(), 1);
        QCOMPARE(told[0].title, QStringLiteral("Velathra"));
        QVERIFY2(told[0].text.contains(QStringLiteral("is read only: the reading plan cannot be kept in it")),
                 qPrintable(told[0].text));
        QVERIFY(program.quit());
        QCOMPARE(fileBytes(bookPath()), before);
    }

    // The place at the end, by Exit or by a signal, is where Resume goes at the next start.
    void placeAfterExitAndSignal_data()
    {
        QTest::addColumn<bool>("signal");
        QTest::newRow("Exit") << false;
        QTest::newRow("SIGTERM") << true;
    }
    void placeAfterExitAndSignal()
    {
        QFETCH(bool, signal);
        {
            DriverProcess program;
            QCOMPARE(program.start(m_folder), QByteArray("ok ready"));
            QCOMPARE(program.command("goto 13"), QByteArray("ok"));
            if (signal) {
                program.process().terminate();
                QVERIFY(program.process().waitForFinished(20000));
                QCOMPARE(program.process().exitStatus(), QProcess::NormalExit);
                QCOMPARE(program.process().exitCode(), 0);
            } else {
                QVERIFY(program.quit());
            }
        }
        DriverProcess next;
        QCOMPARE(next.start(m_folder), QByteArray("ok ready"));
        QCOMPARE(next.state().id, 1);
        QCOMPARE(next.command("resume"), QByteArray("ok"));
        QCOMPARE(next.state().id, 13);
        QCOMPARE(next.state().messages, 0);
        QVERIFY(next.quit());
    }

    // Two copies on one book: the place of the one that ends last is the one kept.
    void placeOfTheCopyEndingLast_data()
    {
        QTest::addColumn<bool>("firstEndsLast");
        QTest::newRow("the first ends last") << true;
        QTest::newRow("the second ends last") << false;
    }
    void placeOfTheCopyEndingLast()
    {
        QFETCH(bool, firstEndsLast);
        {
            DriverProcess first, second;
            QCOMPARE(first.start(m_folder), QByteArray("ok ready"));
            QCOMPARE(second.start(m_folder), QByteArray("ok ready"));
            QCOMPARE(first.command("goto 5"), QByteArray("ok"));
            QCOMPARE(second.command("goto 9"), QByteArray("ok"));
            QVERIFY((firstEndsLast ? second : first).quit());
            QVERIFY((firstEndsLast ? first : second).quit());
        }
        DriverProcess next;
        QCOMPARE(next.start(m_folder), QByteArray("ok ready"));
        QCOMPARE(next.command("resume"), QByteArray("ok"));
        QCOMPARE(next.state().id, firstEndsLast ? 5 : 9);
        QVERIFY(next.quit());
    }

    // Kept while the program runs too: a kill three and a half seconds after the move loses nothing.
    void placeKeptWhileRunning()
    {
        {
            DriverProcess program;
            QCOMPARE(program.start(m_folder), QByteArray("ok ready"));
            QCOMPARE(program.command("goto 17"), QByteArray("ok"));
            QTest::qWait(3500);
            program.process().kill();
            QVERIFY(program.process().waitForFinished(10000));
        }
        DriverProcess next;
        QCOMPARE(next.start(m_folder), QByteArray("ok ready"));
        QCOMPARE(next.command("resume"), QByteArray("ok"));
        QCOMPARE(next.state().id, 17);
        QVERIFY(next.quit());
    }
};

VELATHRA_TEST_MAIN(TestPlanProcesses)
#include "tst_plan_processes.moc"
