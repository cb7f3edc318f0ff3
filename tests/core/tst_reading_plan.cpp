// The reading plan without a window: the book split into daily portions, the day a date is and
// today's portion under a set date, behind and ahead, the plan and the marks kept in the book's own
// table (a book whose sections are not in ID order, a book without the table, a read-only book, a
// damaged table), when a page counts as read, and the reader's place kept in the settings.

#include "core/record_set.h"
#include "core/plan/plan_book.h"
#include "core/plan/read_tracker.h"
#include "core/plan/reading_plan.h"
#include "core/platform/settings_store.h"
#include "core/reading/reading_session.h"
#include "core/reading/resume_place.h"
#include "core/settings.h"
#include "test_support.h"

#include <QTimer>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

using namespace testing;
using core::plan::PlanKind;
using core::plan::PlanSetup;

namespace {

// "0-3 4-7 8-9": the portions as positions.
QString portionsText(const std::vector<core::plan::Portion>& portions)
{
    QStringList parts;
    for (const core::plan::Portion& p : portions)
        parts << QStringLiteral("%1-%2").arg(p.first).arg(p.last);
    return parts.join(QLatin1Char(' '));
}

void execOn(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &db), SQLITE_OK);
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
    const QString error = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_close(db);
    QVERIFY2(rc == SQLITE_OK, qPrintable(error));
}

QStringList itemsOf(const QString& path)
{
    return readColumn(path, "SELECT item || '=' || value FROM tblReadingPlan ORDER BY item");
}

}  // namespace

class TestReadingPlan : public QObject {
    Q_OBJECT

    QString m_path;
    std::unique_ptr<core::ReadingSession> m_session;

    bool open(const QList<FixtureRow>& rows = simpleRows(10))
    {
        if (!rows.isEmpty())
            makeFixtureBook(m_path, rows);
        m_session = std::make_unique<core::ReadingSession>();
        QString error;
        if (!m_session->openBook(m_path, &error) || !m_session->openRecordSet(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        m_session->database()->setBusyTimeout(0);
        return true;
    }

private slots:
    void init()
    {
        m_session.reset();
        m_path = workFile(QStringLiteral("plan.mdb"));
    }
    void cleanup() { m_session.reset(); }

    void splitting_data()
    {
        QTest::addColumn<int>("sections");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("portions");
        const int aDay = int(PlanKind::SectionsADay);
        const int days = int(PlanKind::FinishInDays);
        QTest::newRow("4 a day, even") << 8 << aDay << 4 << "0-3 4-7";
        QTest::newRow("4 a day, the last day the rest") << 10 << aDay << 4 << "0-3 4-7 8-9";
        QTest::newRow("more a day than the book") << 3 << aDay << 50 << "0-2";
        QTest::newRow("1 a day") << 3 << aDay << 1 << "0-0 1-1 2-2";
        QTest::newRow("in 3 days, even") << 9 << days << 3 << "0-2 3-5 6-8";
        QTest::newRow("in 3 days, later days larger") << 10 << days << 3 << "0-2 3-5 6-9";
        QTest::newRow("in 4 days of 10") << 10 << days << 4 << "0-1 2-4 5-6 7-9";
        QTest::newRow("in as many days as sections") << 3 << days << 3 << "0-0 1-1 2-2";
        QTest::newRow("in 1 day") << 5 << days << 1 << "0-4";
        QTest::newRow("244 sections in 61 days") << 244 << days << 61 << QString();
    }
    void splitting()
    {
        QFETCH(int, sections);
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(QString, portions);
        const PlanSetup setup{PlanKind(kind), count, QDate(2027, 1, 1)};
        const std::vector<core::plan::Portion> split = core::plan::splitPortions(sections, setup);
        if (!portions.isEmpty())
            QCOMPARE(portionsText(split), portions);
        // Whatever the set-up, the portions cover the book once, in order, without an empty day,
        // and no two days of a set number of days differ by more than one section.
        QVERIFY(!split.empty());
        int next = 0, smallest = sections, largest = 0;
        for (const core::plan::Portion& p : split) {
            QCOMPARE(p.first, next);
            QVERIFY(p.last >= p.first);
            next = p.last + 1;
            smallest = std::min(smallest, p.size());
            largest = std::max(largest, p.size());
        }
        QCOMPARE(next, sections);
        if (PlanKind(kind) == PlanKind::FinishInDays) {
            QCOMPARE(int(split.size()), count);
            QVERIFY(largest - smallest <= 1);
        }
    }

    // Absurd numbers are refused, each with a message that says what is wanted.
    void refusedSetups_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QDate>("firstDay");
        QTest::addColumn<QString>("message");
        const int aDay = int(PlanKind::SectionsADay);
        const int days = int(PlanKind::FinishInDays);
        const QDate today(2027, 1, 2);
        QTest::newRow("0 a day") << "0" << aDay << today << "from 1 to 50";
        QTest::newRow("51 a day") << "51" << aDay << today << "from 1 to 50";
        QTest::newRow("not a number") << "four" << aDay << today << "from 1 to 50";
        QTest::newRow("negative") << "-3" << aDay << today << "from 1 to 50";
        QTest::newRow("a fraction") << "2.5" << aDay << today << "from 1 to 50";
        QTest::newRow("a huge number") << "99999999999999" << aDay << today << "from 1 to 50";
        QTest::newRow("0 days") << "0" << days << today << "from 1 to 3650";
        QTest::newRow("3651 days") << "3651" << days << today << "from 1 to 3650";
        QTest::newRow("more days than sections") << "11" << days << today << "more than 10 days";
        QTest::newRow("no date") << "4" << aDay << QDate() << "as a date";
        QTest::newRow("a first day centuries away") << "4" << aDay << QDate(2427, 1, 1) << "within 3650 days";
    }
    void refusedSetups()
    {
        QFETCH(QString, typed);
        QFETCH(int, kind);
        QFETCH(QDate, firstDay);
        QFETCH(QString, message);
        const PlanSetup setup{PlanKind(kind), core::plan::parseCount(typed).value_or(0), firstDay};
        const QString problem = core::plan::setupProblem(setup, 10, QDate(2027, 1, 2));
        QVERIFY2(problem.contains(message), qPrintable(problem));
        // A count that makes no plan splits nothing (a first day long past still splits: a plan
        // kept for years is a plan).
        if (!firstDay.isValid() || firstDay.year() < 2100)
            QVERIFY(core::plan::splitPortions(10, setup).empty());
        // So many a day, the plan lasts no longer than so many days could.
        QVERIFY(core::plan::setupProblem({PlanKind::SectionsADay, 1, QDate(2027, 1, 2)}, 3651, QDate(2027, 1, 2))
                    .contains(QStringLiteral("at most 3650 days")));
        // The limits themselves are taken.
        QVERIFY(core::plan::setupProblem({PlanKind::SectionsADay, 50, QDate(2027, 1, 2)}, 10, QDate(2027, 1, 2)).isEmpty());
        QVERIFY(core::plan::setupProblem({PlanKind::FinishInDays, 3650, QDate(2027, 1, 2)}, 4000, QDate(2027, 1, 2)).isEmpty());
    }

    // Today's portion comes from the date given: the day of the plan it is, clamped to the plan.
    void todaysPortion_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("portion");
        QTest::newRow("the first day") << QDate(2027, 1, 1) << "Day 1 of 61: sections 1 to 4, pages 1 to 2";
        QTest::newRow("day 12") << QDate(2027, 1, 12) << "Day 12 of 61: sections 45 to 48, pages 23 to 24";
        QTest::newRow("the last day") << QDate(2027, 3, 2) << "Day 61 of 61: sections 241 to 244, pages 121 to 122";
        QTest::newRow("before the plan") << QDate(2026, 12, 25) << "Day 1 of 61: sections 1 to 4, pages 1 to 2";
        QTest::newRow("after the plan") << QDate(2027, 6, 1) << "Day 61 of 61: sections 241 to 244, pages 121 to 122";
    }
    void todaysPortion()
    {
        QFETCH(QDate, today);
        QFETCH(QString, portion);
        std::vector<core::plan::PlanSection> sections;
        for (int i = 1; i <= 244; ++i)
            sections.push_back({QString::number(i), QString::number((i + 1) / 2)});
        const PlanSetup setup{PlanKind::SectionsADay, 4, QDate(2027, 1, 1)};
        const auto portions = core::plan::splitPortions(244, setup);
        const core::plan::Progress p =
            core::plan::progressOf(portions, std::vector<bool>(244, false), core::plan::dayNumber(setup, today));
        QCOMPARE(core::plan::portionText(core::plan::shownDay(p), portions, sections), portion);
        // One section on one page says so.
        QCOMPARE(core::plan::portionText(1, {{0, 0}}, {{QStringLiteral("1"), QStringLiteral("7")}}),
                 QStringLiteral("Day 1 of 1: section 1, page 7"));
    }

    // Days before today that are not read are behind, never lost; days read beyond today are
    // ahead; today's portion may still be read today.
    void behindAndAhead_data()
    {
        QTest::addColumn<int>("today");
        QTest::addColumn<QString>("readDays");  // which of the 10 days are read, as 0/1
        QTest::addColumn<QString>("schedule");
        QTest::addColumn<int>("sectionsRead");
        QTest::newRow("day 1, nothing read") << 1 << "0000000000" << "On schedule" << 0;
        QTest::newRow("day 5, 4 read") << 5 << "1111000000" << "On schedule" << 8;
        QTest::newRow("day 5, 5 read") << 5 << "1111100000" << "On schedule" << 10;
        QTest::newRow("day 5, 2 read") << 5 << "1100000000" << "2 days behind the plan" << 4;
        QTest::newRow("day 5, 3 read out of order") << 5 << "1010100000" << "1 day behind the plan" << 6;
        QTest::newRow("day 5, 7 read") << 5 << "1111111000" << "2 days ahead of the plan" << 14;
        QTest::newRow("day 2, 2 read") << 2 << "1100000000" << "On schedule" << 4;
        QTest::newRow("day 2, 3 read") << 2 << "1110000000" << "1 day ahead of the plan" << 6;
        QTest::newRow("before the plan, 1 read") << -3 << "1000000000" << "1 day ahead of the plan" << 2;
        QTest::newRow("long after the plan, 6 read") << 40 << "1111110000" << "4 days behind the plan" << 12;
        QTest::newRow("all read") << 7 << "1111111111" << "The plan is finished" << 20;
    }
    void behindAndAhead()
    {
        QFETCH(int, today);
        QFETCH(QString, readDays);
        QFETCH(QString, schedule);
        QFETCH(int, sectionsRead);
        const PlanSetup setup{PlanKind::SectionsADay, 2, QDate(2027, 1, 1)};
        const auto portions = core::plan::splitPortions(20, setup);
        std::vector<bool> read(20, false);
        for (int d = 0; d < 10; ++d)
            read[size_t(2 * d)] = read[size_t(2 * d + 1)] = readDays[d] == QLatin1Char('1');
        const core::plan::Progress p = core::plan::progressOf(portions, read, today);
        QVERIFY2(core::plan::scheduleText(p, setup).startsWith(schedule), qPrintable(core::plan::scheduleText(p, setup)));
        QCOMPARE(core::plan::progressText(p), QStringLiteral("%1 of 20 sections read").arg(sectionsRead));
        QVERIFY(p.behind == 0 || p.ahead == 0);
        // Half a day read is not a day read.
        std::vector<bool> half = read;
        half[size_t(2 * 9)] = true;
        if (!read[19])
            QCOMPARE(core::plan::progressOf(portions, half, today).daysRead, p.daysRead);
    }

    // Reading order is the book's order, not its IDs': portions and marks follow the rows, the
    // marks are kept by ID. The plan and the marks are kept in the book's own table, made at the
    // first use, and tblMain is never touched.
    void keptInTheBook()
    {
        QList<FixtureRow> rows;
        const int ids[] = {30, 10, 20, 50, 40};
        for (int i = 0; i < 5; ++i)
            rows.append({ids[i], QString::number(i + 1), i + 1, QStringLiteral("Body %1").arg(i), QVariant()});
        QVERIFY(open(rows));
        const QByteArray before = fileBytes(m_path);
        core::plan::PlanBook book(*m_session);
        core::plan::PlanState state = book.load();
        QVERIFY(!state.setup);
        QCOMPARE(int(state.sections.size()), 5);
        QCOMPARE(state.sections[0].id, QStringLiteral("30"));
        QCOMPARE(state.sections[4].id, QStringLiteral("40"));
        // Reading a book without the table changes nothing in it.
        QCOMPARE(fileBytes(m_path), before);

        QString error;
        QVERIFY2(book.setPlan({PlanKind::SectionsADay, 2, QDate(2027, 1, 1)}, &error), qPrintable(error));
        QVERIFY2(book.mark({QStringLiteral("20"), QStringLiteral("50")}, true, QDate(2027, 1, 2), &error),
                 qPrintable(error));
        QCOMPARE(itemsOf(m_path), (QStringList{"Count=2", "FirstDay=2027-01-01", "Kind=SectionsADay",
                                               "Read:20=2027-01-02", "Read:50=2027-01-02"}));
        state = book.load();
        QVERIFY(state.setup);
        QCOMPARE(portionsText(state.portions), QStringLiteral("0-1 2-3 4-4"));
        // Day 2 holds the third and fourth sections: IDs 20 and 50, both read.
        const core::plan::Progress p =
            core::plan::progressOf(state.portions, core::plan::readPositions(state.sections, state.readIds), 3);
        QCOMPARE(p.read, 2);
        QCOMPARE(p.daysRead, 1);
        // Unmarked, a section is unread again; a mark made twice keeps its first day.
        QVERIFY(book.mark({QStringLiteral("20")}, false, QDate(2027, 1, 3), &error));
        QVERIFY(book.mark({QStringLiteral("50")}, true, QDate(2027, 1, 3), &error));
        QCOMPARE(book.load().readIds, (std::set<QString>{QStringLiteral("50")}));
        QVERIFY(itemsOf(m_path).contains(QStringLiteral("Read:50=2027-01-02")));
        // A plan set again replaces the first one whole.
        QVERIFY(book.setPlan({PlanKind::FinishInDays, 5, QDate(2027, 2, 1)}, &error));
        QCOMPARE(*book.load().setup, (PlanSetup{PlanKind::FinishInDays, 5, QDate(2027, 2, 1)}));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(readField(m_path, ids[i], QStringLiteral("note")), QVariant());
        QCOMPARE(integrityCheck(), QStringLiteral("ok"));
    }

    // A book that must not be written is told so and left as it was.
    void readOnlyBook()
    {
        makeFixtureBook(m_path, simpleRows(6));
        QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        const auto restore = qScopeGuard([this] {
            QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        });
        QVERIFY(open({}));
        const QByteArray before = fileBytes(m_path);
        core::plan::PlanBook book(*m_session);
        QString error;
        if (QFileInfo(m_path).isWritable())
            QSKIP("the file stays writable (the tests run with the power to write any file)");
        QVERIFY(!book.setPlan({PlanKind::SectionsADay, 2, QDate(2027, 1, 1)}, &error));
        QVERIFY2(error.contains(QStringLiteral("read only")), qPrintable(error));
        error.clear();
        QVERIFY(!book.mark({QStringLiteral("1")}, true, QDate(2027, 1, 1), &error));
        QVERIFY2(error.contains(QStringLiteral("read only")), qPrintable(error));
        QCOMPARE(fileBytes(m_path), before);
    }

    // A damaged plan table is passed over for what cannot be read; the book opens and reads on.
    void damagedTable_data()
    {
        QTest::addColumn<QByteArray>("sql");
        QTest::addColumn<bool>("planRead");
        QTest::addColumn<QString>("marks");
        const QByteArray good = "INSERT INTO tblReadingPlan VALUES ('Kind', 'SectionsADay'), ('Count', '2'), "
                                "('FirstDay', '2027-01-01');";
        QTest::newRow("other columns") << QByteArray("CREATE TABLE tblReadingPlan (a, b, c); "
                                                     "INSERT INTO tblReadingPlan VALUES (1, 2, 3);")
                                       << false << "";
        QTest::newRow("junk kind") << QByteArray("CREATE TABLE tblReadingPlan (item TEXT, value TEXT); "
                                                 "INSERT INTO tblReadingPlan VALUES ('Kind', 'Weekly'), "
                                                 "('Count', '2'), ('FirstDay', '2027-01-01'), ('Read:3', 'x');")
                                   << false << "3";
        QTest::newRow("junk count") << QByteArray("CREATE TABLE tblReadingPlan (item TEXT, value TEXT); "
                                                  "INSERT INTO tblReadingPlan VALUES ('Kind', 'SectionsADay'), "
                                                  "('Count', x'00ff'), ('FirstDay', '2027-01-01');")
                                    << false << "";
        QTest::newRow("absurd count") << QByteArray("CREATE TABLE tblReadingPlan (item TEXT, value TEXT); "
                                                    "INSERT INTO tblReadingPlan VALUES ('Kind', 'FinishInDays'), "
                                                    "('Count', '99999'), ('FirstDay', '2027-01-01');")
                                      << false << "";
        QTest::newRow("junk date") << QByteArray("CREATE TABLE tblReadingPlan (item TEXT, value TEXT); "
                                                 "INSERT INTO tblReadingPlan VALUES ('Kind', 'SectionsADay'), "
                                                 "('Count', '2'), ('FirstDay', 'tomorrow');")
                                   << false << "";
        QTest::newRow("marks of IDs the book lacks")
            << QByteArray("CREATE TABLE tblReadingPlan (item TEXT, value TEXT); " + good +
                          "INSERT INTO tblReadingPlan VALUES ('Read:2', '2027-01-01'), ('Read:99', ''), "
                          "('Read:', ''), ('Read:abc', NULL), (NULL, NULL), (7, 7), ('Read:4', x'01');")
            << true << "2 4";
        QTest::newRow("a view") << QByteArray("CREATE VIEW tblReadingPlan AS SELECT 'Kind' AS item, "
                                              "'SectionsADay' AS value;")
                                << false << "";
    }
    void damagedTable()
    {
        QFETCH(QByteArray, sql);
        QFETCH(bool, planRead);
        QFETCH(QString, marks);
        makeFixtureBook(m_path, simpleRows(6));
        execOn(m_path, sql.constData());
        QVERIFY(open({}));
        QVERIFY(m_session->completeOpening());
        QCOMPARE(m_session->records().RecordCount(), 6);
        core::plan::PlanBook book(*m_session);
        const core::plan::PlanState state = book.load();
        QCOMPARE(state.setup.has_value(), planRead);
        QCOMPARE(int(state.sections.size()), 6);
        QStringList read(state.readIds.begin(), state.readIds.end());
        QCOMPARE(read.join(QLatin1Char(' ')), marks);
        // Setting a plan into a table that is not the program's fails with the engine's reason,
        // told rather than passed over; a table of the right columns takes it.
        QString error;
        const bool set = book.setPlan({PlanKind::SectionsADay, 3, QDate(2027, 1, 1)}, &error);
        QCOMPARE(set, error.isEmpty());
        if (set)
            QVERIFY(book.load().setup);
    }

    // A page counts as read after 20 seconds of the window active on it, once the reader moves on.
    void pagesRead()
    {
        qint64 now = 0;
        core::plan::ReadTracker tracker([&now] { return now; });
        const QStringList first{"1", "2"}, second{"3", "4"}, third{"5"};
        tracker.setActive(true);
        QVERIFY(tracker.pageShown(first).isEmpty());
        now += 19999;
        QVERIFY(tracker.pageShown(second).isEmpty());  // too short
        now += 20000;
        QVERIFY(tracker.pageShown(second).isEmpty());  // the same page again: not moved on
        QCOMPARE(tracker.pageShown(third), second);
        // Time with the window inactive does not count; the active times add up.
        tracker.setActive(false);
        now += 60000;
        tracker.setActive(true);
        now += 10000;
        tracker.setActive(false);
        now += 5000;
        tracker.setActive(true);
        now += 9999;
        QVERIFY(tracker.finish().isEmpty());
        now += 20000;
        QCOMPARE(tracker.finish(), third);
        QVERIFY(tracker.pageShown(first).isEmpty());  // finish started the count afresh
    }

    // The place: not the first page of a start, kept two seconds at the latest after the top
    // changed, however often it goes on changing; the kept one is where Resume goes next time.
    void resumePlace()
    {
        TestEnvironment::instance().clearSettings();
        {
            core::ResumePlace place;
            place.load();
            QVERIFY(!place.target());
            place.topShown(QStringLiteral("1"));
            QVERIFY(!place.writeTimer()->isActive());
            QVERIFY(place.keepNow());
            QVERIFY(!QFile::exists(TestEnvironment::instance().settingsFile()));
            place.topShown(QStringLiteral("7"));
            QVERIFY(place.writeTimer()->isActive());
            QCOMPARE(place.writeTimer()->interval(), 2000);
            place.writeTimer()->setInterval(50);
            place.writeTimer()->start();
            place.topShown(QStringLiteral("8"));
            QTRY_VERIFY(!place.writeTimer()->isActive());
            core::platform::SettingsStore store(core::kSettingsApplication);
            QCOMPARE(store.value(QStringLiteral("Resume"), QStringLiteral("SectionID"), QString()),
                     QStringLiteral("8"));
        }
        core::ResumePlace next;
        next.load();
        QCOMPARE(next.target(), std::optional<qint64>(8));
        // Back to the first page on purpose is a place too.
        next.topShown(QStringLiteral("1"));
        next.topShown(QStringLiteral("5"));
        next.topShown(QStringLiteral("1"));
        QVERIFY(next.keepNow());
        QCOMPARE(core::platform::SettingsStore(core::kSettingsApplication)
                     .value(QStringLiteral("Resume"), QStringLiteral("SectionID"), QString()),
                 QStringLiteral("1"));
    }

private:
    QString integrityCheck() const
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(m_path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        QString result;
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return result;
    }
};

VELATHRA_TEST_MAIN(TestReadingPlan)
#include "tst_reading_plan.moc"
