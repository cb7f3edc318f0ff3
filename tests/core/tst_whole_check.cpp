// The check of the whole book file that follows the first page runs beside the event loop: the
// opening's rest returns before the check has come, the loop takes its outcome (a damaged file
// refused then, once), the rest of the row list is read after it has passed, and anything that
// needs the outcome at once (a write) waits for it.

#include "core/book_database.h"
#include "core/reader_settings.h"
#include "core/reading/reading_session.h"
#include "core/record_set.h"
#include "test_support.h"

#include <QFile>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

using namespace testing;

class TestWholeCheck : public QObject {
    Q_OBJECT

    QString m_path;
    std::unique_ptr<core::ReadingSession> m_session;
    QStringList m_refusals;

    bool open()
    {
        m_session = std::make_unique<core::ReadingSession>();
        connect(m_session.get(), &core::ReadingSession::bookRefused, this,
                [this](const QString&, const QString& reason) { m_refusals << reason; });
        QString error;
        return m_session->openBook(m_path, &error) && m_session->openRecordSet(&error);
    }
    core::BookDatabase::WholeCheck check() const { return m_session->database()->wholeCheck(); }

private slots:
    void init()
    {
        core::readerSettings().reset();
        m_path = TestEnvironment::instance().root() + QStringLiteral("/checked.mdb");
        QFile::remove(m_path);
        copySampleBook(m_path);
        m_refusals.clear();
    }
    void cleanup() { m_session.reset(); }

    void intactBookPassesThroughTheEventLoop()
    {
        QVERIFY(open());
        QVERIFY(!m_session->records().rowsComplete());
        QVERIFY(m_session->completeOpening());
        // Started, not taken: only the event loop (or a write) takes the outcome.
        QCOMPARE(check(), core::BookDatabase::WholeCheck::NotYet);
        QTRY_COMPARE(check(), core::BookDatabase::WholeCheck::Passed);
        QVERIFY(m_session->records().rowsComplete());
        QVERIFY(m_refusals.isEmpty());
    }

    // A book of many rows: the rest of its list is read through the event loop in steps, and
    // once read is the whole book.
    void longRowListIsReadInSteps()
    {
        const int n = 20000;
        makeFixtureBook(m_path, simpleRows(n));
        QVERIFY(open());
        QVERIFY(m_session->completeOpening());
        QTRY_COMPARE(check(), core::BookDatabase::WholeCheck::Passed);
        QTRY_VERIFY(m_session->records().rowsComplete());
        QCOMPARE(m_session->records().RecordCount(), n);
        m_session->records().MoveLast();
        QCOMPARE(m_session->records().field(QStringLiteral("ID")).toInt(), n);
    }

    void damagedBookIsRefusedOnceTheCheckHasCome()
    {
        // Cut within its last page: the first page opens, only the whole check sees it.
        QVERIFY(QFile::resize(m_path, 131000));
        QVERIFY(open());
        QVERIFY(m_session->completeOpening());
        QVERIFY(m_refusals.isEmpty());
        QTRY_COMPARE(m_refusals.size(), 1);
        QVERIFY2(m_refusals.first().contains(QStringLiteral("malformed")), qPrintable(m_refusals.first()));
        QCOMPARE(check(), core::BookDatabase::WholeCheck::Failed);
        // Once refused, the rest is not opened again, nor the refusal told twice.
        QVERIFY(!m_session->completeOpening());
        QTest::qWait(30);
        QCOMPARE(m_refusals.size(), 1);
    }

    // Another copy of the program writing its note holds the file's lock while the check begins:
    // the check waits for the lock as the program's own connection does, and the book is not
    // taken for damaged.
    void fileLockedByAnotherCopyIsNotDamaged()
    {
        QVERIFY(open());
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open_v2(QFile::encodeName(m_path).constData(), &other, SQLITE_OPEN_READWRITE, nullptr),
                 SQLITE_OK);
        const auto closeOther = qScopeGuard([other] { sqlite3_close_v2(other); });
        QCOMPARE(sqlite3_exec(other, "BEGIN EXCLUSIVE; UPDATE tblMain SET note = 'theirs' WHERE rowid = 2", nullptr,
                              nullptr, nullptr),
                 SQLITE_OK);
        QVERIFY(m_session->completeOpening());
        QTest::qWait(300);
        QCOMPARE(sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        QTRY_COMPARE(check(), core::BookDatabase::WholeCheck::Passed);
        QVERIFY2(m_refusals.isEmpty(), qPrintable(m_refusals.join(QLatin1Char('\n'))));
        QVERIFY(m_session->records().rowsComplete());
    }

    void writeWaitsForTheRunningCheck()
    {
        QFETCH(bool, damaged);
        if (damaged)
            QVERIFY(QFile::resize(m_path, 131000));
        QVERIFY(open());
        QVERIFY(m_session->completeOpening());
        // What every note write asks first: answered now, from the check in its thread.
        QCOMPARE(m_session->ensureBookChecked(), !damaged);
        QCOMPARE(check(), damaged ? core::BookDatabase::WholeCheck::Failed : core::BookDatabase::WholeCheck::Passed);
        QCOMPARE(m_refusals.size(), damaged ? 1 : 0);
        QTest::qWait(30);
        QCOMPARE(m_refusals.size(), damaged ? 1 : 0);
    }
    void writeWaitsForTheRunningCheck_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("intact") << false;
        QTest::newRow("damaged") << true;
    }
};

VELATHRA_TEST_MAIN(TestWholeCheck)
#include "tst_whole_check.moc"
