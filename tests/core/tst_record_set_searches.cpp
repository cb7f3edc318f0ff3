// The record set answers the common searches without asking the engine row by row: conditions
// made of LIKE tests are evaluated on each row's texts, "page = n" and "ID = n" are looked up in
// the rows it holds, and a walk reads the rows ahead together. Each must select exactly what the
// engine itself selects for the same condition, NULL texts included, and see the file as it is
// when another program has written to it.

#include "core/record_set.h"
#include "core/criteria.h"
#include "core/reader_settings.h"
#include "core/like_pattern.h"
#include "test_support.h"

#include <QtTest>
#include <sqlite3.h>

using namespace testing;

namespace {

// Rows with NULL and empty notes, letter cases, wide characters that fold to ASCII letters
// (U+017F long s, U+212A Kelvin sign) and pages shared by several rows.
QList<FixtureRow> mixedRows()
{
    return {
        {1, QStringLiteral("1"), 2, QStringLiteral("The lamp of mercy."), QVariant()},
        {2, QStringLiteral("2"), 2, QStringLiteral("MERCY and justice meet."), QStringLiteral("justice noted")},
        {3, QVariant(), 4, QStringLiteral("A garden at night."), QString()},
        {4, QStringLiteral("3"), 5, QStringLiteral("The \u017Fun over the garden."), QStringLiteral("sun")},
        {5, QStringLiteral("4"), 5, QStringLiteral("Truth in the morning, \u212Aindness at night."), QVariant()},
        {6, QStringLiteral("5"), 7, QVariant(), QStringLiteral("a note on an empty section")},
        {7, QStringLiteral("6"), 9, QStringLiteral("zephyrine"), QStringLiteral("Mercy")},
    };
}

}  // namespace

class TestRecordSetSearches : public QObject {
    Q_OBJECT

    QString m_path;
    std::unique_ptr<core::BookDatabase> m_db;

    // The rowids the engine itself selects for a condition, on a connection of its own that
    // has the book's LIKE but none of the record set's shortcuts.
    QList<qint64> engineRows(const QString& condition) const
    {
        const core::SqlCondition c = core::translateCriterion(condition).toSql();
        sqlite3* db = nullptr;
        sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        core::registerBookFunctions(db);
        const std::string sql = "SELECT rowid FROM tblMain WHERE " + c.sql + " ORDER BY rowid";
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        for (size_t i = 0; i < c.params.size(); ++i) {
            const QVariant& v = c.params[i];
            if (v.typeId() == QMetaType::QString) {
                const QByteArray u = v.toString().toUtf8();
                sqlite3_bind_text(st, int(i) + 1, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_int64(st, int(i) + 1, v.toLongLong());
            }
        }
        QList<qint64> rows;
        while (sqlite3_step(st) == SQLITE_ROW)
            rows << sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        sqlite3_close(db);
        return rows;
    }

    static QList<qint64> setRows(core::RecordSet& rs)
    {
        QList<qint64> rows;
        if (rs.RecordCount() == 0)
            return rows;
        rs.MoveFirst();
        while (!rs.isEOF()) {
            rows << rs.currentRowId();
            rs.MoveNext();
        }
        return rows;
    }

    void writeFromOutside(const char* sql) const
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

private slots:
    void init()
    {
        core::readerSettings().reset();
        m_path = TestEnvironment::instance().root() + QStringLiteral("/searches.mdb");
        makeFixtureBook(m_path, mixedRows());
        QString error;
        m_db = core::BookDatabase::open(m_path, &error);
        QVERIFY2(m_db, qPrintable(error));
    }
    void cleanup() { m_db.reset(); }

    void queriesSelectWhatTheEngineSelects_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<int>("expected");  // how many rows, so that a wrong reference is seen too
        QTest::newRow("one word, any case") << "body LIKE '*mercy*'" << 2;
        QTest::newRow("seven texts, AND before OR")
            << "body LIKE '*mercy*' AND body LIKE '*justice*' OR body LIKE '*garden*' AND body LIKE '*night*' "
               "OR body LIKE '*truth*' AND body LIKE '*morning*' OR body LIKE '*zephyrine*'"
            << 4;
        QTest::newRow("NOT LIKE skips a NULL note") << "note NOT LIKE '*x*'" << 5;
        QTest::newRow("NOT over a NULL body") << "NOT (body LIKE '*a*')" << 1;
        QTest::newRow("NULL OR true is true") << "note LIKE '*sun*' OR body LIKE '*lamp*'" << 2;
        QTest::newRow("NULL AND false is false") << "NOT (note LIKE '*q*' AND body LIKE '*q*')" << 7;
        QTest::newRow("long s found by s") << "body LIKE '*sun*'" << 1;
        QTest::newRow("Kelvin sign found by k") << "body LIKE '*kindness*'" << 1;
        QTest::newRow("wildcards inside the word") << "body LIKE '*g?rden*' OR body LIKE '*[mt]ruth*'" << 3;
        QTest::newRow("a word across the end") << "body LIKE '*zephyrine*' AND body LIKE '*ine*'" << 1;
        QTest::newRow("note and body together") << "note LIKE '*mercy*' AND body LIKE '*zeph*'" << 1;
        QTest::newRow("other fields go to the engine") << "body LIKE '*the*' AND page = 5" << 2;
        // Several words of one field are looked for together, in one pass over each text.
        QTest::newRow("long s and Kelvin sign among other words")
            << "body LIKE '*sun*' AND body LIKE '*garden*' OR body LIKE '*kindness*' AND body LIKE '*truth*'" << 2;
        QTest::newRow("nine words, more than one pass holds")
            << "body LIKE '*lamp*' OR body LIKE '*mercy*' OR body LIKE '*justice*' OR body LIKE '*meet*' OR "
               "body LIKE '*over*' OR body LIKE '*truth*' OR body LIKE '*night*' OR body LIKE '*zephyr*' OR "
               "body LIKE '*nowhere*'"
            << 6;
        QTest::newRow("short words and wildcards among the words")
            << "(body LIKE '*at*' OR body LIKE '*a*' OR body LIKE '*g?rden*') AND body LIKE '*night*'" << 2;
        QTest::newRow("a word at the very end and at the start")
            << "body LIKE '*night.*' AND body LIKE '*a ga*' OR body LIKE '*zep*' AND body LIKE '*ine*'" << 2;
        QTest::newRow("NOT over words looked for together")
            << "NOT (body LIKE '*mercy*' OR body LIKE '*garden*' OR body LIKE '*zephyrine*')" << 1;
        QTest::newRow("notes looked for together") << "note LIKE '*justice*' OR note LIKE '*mercy*'" << 2;
    }
    void queriesSelectWhatTheEngineSelects()
    {
        QFETCH(QString, condition);
        QFETCH(int, expected);
        const QList<qint64> reference = engineRows(condition);
        QCOMPARE(reference.size(), expected);

        core::RecordSet rs(*m_db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE ") + condition);
        rs.Refresh();
        QCOMPARE(setRows(rs), reference);

        // The same condition as a criterion, found row by row in both directions.
        core::RecordSet whole(*m_db);
        whole.Refresh();
        QList<qint64> forward;
        whole.FindFirst(condition);
        while (!whole.NoMatch()) {
            forward << whole.currentRowId();
            whole.FindNext(condition);
        }
        QCOMPARE(forward, reference);
        QList<qint64> backward;
        whole.FindLast(condition);
        while (!whole.NoMatch()) {
            backward.prepend(whole.currentRowId());
            whole.FindPrevious(condition);
        }
        QCOMPARE(backward, reference);
    }

    void findsInsideAQueryKeepToItsRows()
    {
        core::RecordSet rs(*m_db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*the*'"));
        rs.Refresh();
        QCOMPARE(setRows(rs), engineRows(QStringLiteral("body LIKE '*the*'")));
        rs.MoveFirst();
        rs.FindNext(QStringLiteral("body LIKE '*garden*'"));
        QVERIFY(!rs.NoMatch());
        QCOMPARE(rs.field(QStringLiteral("ID")).toInt(), 4);  // row 3 has a garden but no "the"
        rs.FindNext(QStringLiteral("body LIKE '*garden*'"));
        QVERIFY(rs.NoMatch());
        QCOMPARE(rs.field(QStringLiteral("ID")).toInt(), 4);
        rs.FindFirst(QStringLiteral("page = 2"));
        QCOMPARE(rs.field(QStringLiteral("ID")).toInt(), 1);
        rs.FindNext(QStringLiteral("page = 2"));
        QVERIFY(rs.NoMatch());  // row 2 is on page 2 too, but holds "MERCY and justice", no "the"
        rs.FindFirst(QStringLiteral("ID = 3"));
        QVERIFY(rs.NoMatch());
    }

    void pageAndIdLookupsFollowTheFile()
    {
        core::RecordSet rs(*m_db);
        rs.Refresh();
        rs.FindFirst(QStringLiteral("page = 5"));
        QCOMPARE(rs.field(QStringLiteral("ID")).toInt(), 4);
        rs.FindNext(QStringLiteral("page = 5"));
        QCOMPARE(rs.field(QStringLiteral("ID")).toInt(), 5);
        rs.FindNext(QStringLiteral("page = 5"));
        QVERIFY(rs.NoMatch());
        rs.FindLast(QStringLiteral("page=2"));
        QCOMPARE(rs.field(QStringLiteral("ID")).toInt(), 2);
        rs.FindPrevious(QStringLiteral("ID = 1"));
        QCOMPARE(rs.field(QStringLiteral("ID")).toInt(), 1);
        rs.FindFirst(QStringLiteral("page = 6"));
        QVERIFY(rs.NoMatch());

        // Another program moves a section to another page: the next search sees it.
        writeFromOutside("UPDATE tblMain SET page = 6 WHERE ID = 7");
        rs.FindFirst(QStringLiteral("page = 6"));
        QVERIFY(!rs.NoMatch());
        QCOMPARE(rs.field(QStringLiteral("ID")).toInt(), 7);
        rs.FindFirst(QStringLiteral("page = 9"));
        QVERIFY(rs.NoMatch());
    }

    void aPageFieldOfTextIsComparedByTheEngine()
    {
        // A book whose page field holds texts: "page = 5" compares as the engine does.
        writeFromOutside("UPDATE tblMain SET page = 'five' WHERE ID = 1");
        core::RecordSet rs(*m_db);
        rs.Refresh();
        rs.FindFirst(QStringLiteral("page = 5"));
        QCOMPARE(rs.field(QStringLiteral("ID")).toInt(), 4);
        rs.FindFirst(QStringLiteral("page = 'five'"));
        QCOMPARE(rs.field(QStringLiteral("ID")).toInt(), 1);
    }

    // A walk over a query result reads exactly the result's rows: close together as one stretch
    // of the table (the rows between passed over), far apart by their rowids.
    void aWalkOverAQueryReadsItsOwnRows_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::newRow("rows close together") << "body LIKE '*the*' OR body LIKE '*mercy*'";
        QTest::newRow("rows far apart") << "body LIKE '*lamp*' OR body LIKE '*zephyrine*'";
        QTest::newRow("one row") << "body LIKE '*zephyrine*'";
    }
    void aWalkOverAQueryReadsItsOwnRows()
    {
        QFETCH(QString, condition);
        const QList<qint64> reference = engineRows(condition);
        QVERIFY(!reference.isEmpty());
        core::RecordSet rs(*m_db);
        rs.setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE ") + condition);
        rs.Refresh();
        bool walking = true;
        rs.setWalkFlag(&walking);
        QList<qint64> rows;
        QStringList bodies;
        for (rs.MoveFirst(); !rs.isEOF(); rs.MoveNext()) {
            rows << rs.currentRowId();
            bodies << rs.field(QStringLiteral("body")).toString();
        }
        walking = false;
        QCOMPARE(rows, reference);
        QStringList expected;
        for (const qint64 row : reference)
            expected << readField(m_path, int(row), QStringLiteral("body")).toString();
        QCOMPARE(bodies, expected);
    }

    // The statement of a kind of search is kept and run again for the next search of that kind:
    // each run evaluates its own condition, never the one of the run before, and the book's
    // function knows no condition outside the record set's own searches.
    void eachRunOfAKeptSearchHasItsOwnCondition()
    {
        core::RecordSet rs(*m_db);
        rs.Refresh();
        const QList<QPair<QString, int>> searches = {
            {"body LIKE '*garden*'", 3}, {"body LIKE '*lamp*'", 1}, {"body LIKE '*zephyrine*'", 7},
            {"note LIKE '*sun*'", 4},    {"note LIKE '*noted*'", 2}, {"body LIKE '*night*'", 3}};
        for (const auto& [condition, rowid] : searches) {
            rs.FindFirst(condition);
            QVERIFY2(!rs.NoMatch(), qPrintable(condition));
            QCOMPARE(rs.currentRowId(), qint64(rowid));
        }
        // The same for the record source's statement.
        for (const char* word : {"mercy", "garden"}) {
            rs.setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*%1*'").arg(word));
            rs.Refresh();
            QCOMPARE(setRows(rs), engineRows(QStringLiteral("body LIKE '*%1*'").arg(word)));
        }
        // The condition reaches the book's function only from the record set's own searches.
        sqlite3_stmt* st = nullptr;
        QCOMPARE(sqlite3_prepare_v2(m_db->handle(), "SELECT book_condition(body) FROM tblMain", -1, &st, nullptr),
                 SQLITE_OK);
        QCOMPARE(sqlite3_step(st), SQLITE_ERROR);
        QCOMPARE(QString::fromUtf8(sqlite3_errmsg(m_db->handle())),
                 QStringLiteral("book_condition() is only for the record set's own searches"));
        sqlite3_finalize(st);
    }

    void searchesSeeWhatAnotherProgramWrote()
    {
        const QString query = QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*lamp*' OR body LIKE '*garden*'");
        core::RecordSet rs(*m_db);
        rs.setRecordSource(query);
        rs.Refresh();
        QCOMPARE(setRows(rs), (QList<qint64>{1, 3, 4}));
        rs.FindFirst(QStringLiteral("body LIKE '*garden*' AND body LIKE '*night*'"));
        QCOMPARE(rs.currentRowId(), 3);

        // The same searches again, after another program has changed the texts.
        writeFromOutside("UPDATE tblMain SET body = 'A lamp at night.' WHERE ID = 3; "
                         "UPDATE tblMain SET body = 'A garden at night.' WHERE ID = 7");
        rs.Refresh();
        QCOMPARE(setRows(rs), (QList<qint64>{1, 3, 4, 7}));
        rs.FindFirst(QStringLiteral("body LIKE '*garden*' AND body LIKE '*night*'"));
        QCOMPARE(rs.currentRowId(), 7);
    }

    void aWalkReadsTheRowsItPassesAndTheNotesWrittenOnTheWay()
    {
        core::RecordSet rs(*m_db);
        rs.Refresh();
        bool walking = true;
        rs.setWalkFlag(&walking);
        QStringList bodies;
        rs.MoveFirst();
        bodies << rs.field(QStringLiteral("body")).toString();
        // Written after the rows ahead have been read, before the walk reaches it.
        storeNote(rs, rs.currentRowId() + 1, QStringLiteral("written during the walk"));
        rs.MoveNext();
        while (!rs.isEOF()) {
            bodies << rs.field(QStringLiteral("body")).toString();
            if (rs.field(QStringLiteral("ID")).toInt() == 2)
                QCOMPARE(rs.field(QStringLiteral("note")).toString(), QStringLiteral("written during the walk"));
            rs.MoveNext();
        }
        walking = false;
        QCOMPARE(bodies.size(), 7);
        QCOMPARE(bodies.first(), QStringLiteral("The lamp of mercy."));
        QCOMPARE(bodies.at(5), QString());
        QCOMPARE(bodies.last(), QStringLiteral("zephyrine"));

        // Outside a walk a row is read afresh: a change from outside is seen at once.
        writeFromOutside("UPDATE tblMain SET body = 'changed' WHERE ID = 1");
        rs.MoveFirst();
        QCOMPARE(rs.field(QStringLiteral("body")).toString(), QStringLiteral("changed"));
    }
};

VELATHRA_TEST_MAIN(TestRecordSetSearches)
#include "tst_record_set_searches.moc"
