// The record set over the book file: moves, finds, bookmarks, empty sets, query sources, the
// record-movement handler's notices and flags, and the search list that finds the book.

#include "core/book_location.h"
#include "core/record_set.h"
#include "core/reader_settings.h"
#include "core/reading/reading_session.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QtTest>
#include <limits>
#include <sqlite3.h>

using namespace testing;

// Each test starts on a freshly written SQLite book of twenty rows that init() opens into m_db and
// cleanup() closes. Tests of plain record-set behaviour build a core::RecordSet on that database
// through openSet(). Tests of what a movement triggers go through openSession(), where a whole
// reading session opens the same file by its path, and its signals are counted. Row positions
// count from zero while the IDs count from one, so rows[4] of the fixture is the row with ID 5.
// Tests that need another book write their own file and reopen m_db before they open a set.
class TestRecordSet : public QObject {
    Q_OBJECT

    QString m_path;
    // Record sets are built on a reference to this database. The sets are locals of the test
    // functions, so they are gone by the time cleanup() closes it.
    std::unique_ptr<core::BookDatabase> m_db;

    // Setting the source reads nothing yet: Refresh() runs the query, and errors in the source
    // surface there. The set comes back standing on its first row, or without a current row if
    // nothing matched.
    std::unique_ptr<core::RecordSet> openSet(const QString& source = QStringLiteral("tblMain"))
    {
        auto rs = std::make_unique<core::RecordSet>(*m_db);
        rs->setRecordSource(source);
        rs->Refresh();
        return rs;
    }
    // Needs a current row, because field() throws a DbError past the ends of the set.
    static int id(const core::RecordSet& rs) { return rs.field(QStringLiteral("ID")).toInt(); }

    // A reading session on the book, with what it tells and the pages it composes from its
    // opening on counted.
    struct Session {
        core::ReadingSession session;
        QList<core::Notice> notices;
        int composed = 0;
        QStringList noticeTexts() const
        {
            QStringList texts;
            for (const core::Notice& n : notices)
                texts << n.text;
            return texts;
        }
    };
    // The signal handlers hold the bare address of the Session, so it lives on the heap: handing
    // the unique_ptr to the caller moves the pointer and leaves the object where the handlers
    // expect it.
    std::unique_ptr<Session> openSession() const
    {
        auto s = std::make_unique<Session>();
        Session* p = s.get();
        QObject::connect(&p->session, &core::ReadingSession::notice, [p](const core::Notice& n) { p->notices << n; });
        QObject::connect(&p->session, &core::ReadingSession::pageComposed, [p] { ++p->composed; });
        QString error;
        // The book has to be open before its record set, and || stops at the first failure, so
        // error holds the message of the step that failed. QVERIFY cannot be used here, since it
        // returns without a value and this function has one to return; qFatal ends the run
        // instead.
        if (!p->session.openBook(m_path, &error) || !p->session.openRecordSet(&error))
            qFatal("the session did not open: %s", qPrintable(error));
        // Opening may compose a page already. Starting again from zero lets a test read composed
        // as the number of pages its own steps caused.
        p->composed = 0;
        return s;
    }

private slots:
    // Qt Test calls this before each test function, and before each row of a data-driven one, so
    // changes a test makes to the book do not reach the next.
    void init()
    {
        core::readerSettings().reset();
        m_path = TestEnvironment::instance().root() + QStringLiteral("/records.mdb");
        QList<FixtureRow> rows = simpleRows(20);
        // "mercy" stands in rows 5, 10 and 15 in different letter case, and "lamp" in 5 and 15.
        // The apostrophe here and the double quotes in row 10 serve the quoting test. The searches
        // below count on exactly these IDs.
        rows[4].body = QStringLiteral("Mercy and the traveller's lamp.");
        rows[9].body = QStringLiteral("He said \"mercy\" twice: mercy.");
        rows[14].body = QStringLiteral("The lamp of MERCY burns.");
        rows[2].roman = QVariant();  // an unnumbered row
        makeFixtureBook(m_path, rows);
        QString error;
        m_db = core::BookDatabase::open(m_path, &error);
        QVERIFY2(m_db, qPrintable(error));
    }
    void cleanup() { m_db.reset(); }

    // The places before the first row and after the last are real positions, one step outside the
    // rows. Stepping back from EOF therefore lands on row 20, not on row 19.
    void movesStayInsideAndSetEof()
    {
        auto rs = openSet();
        QCOMPARE(rs->RecordCount(), 20);
        QCOMPARE(id(*rs), 1);
        QVERIFY(!rs->isBOF() && !rs->isEOF());
        rs->MoveLast();
        QCOMPARE(id(*rs), 20);
        rs->MoveNext();
        QVERIFY(rs->isEOF());
        // There is no current row at EOF, so reading a field throws instead of giving the values
        // of the row just left.
        QVERIFY_THROWS_EXCEPTION(core::DbError, rs->field(QStringLiteral("body")));
        rs->MovePrevious();
        QCOMPARE(id(*rs), 20);
        rs->MoveFirst();
        rs->MovePrevious();
        QVERIFY(rs->isBOF());
    }

    void fieldsByNameIgnoreCase()
    {
        auto rs = openSet();
        rs->MoveNext();
        QCOMPARE(rs->field(QStringLiteral("ROMAN")).toString(), QStringLiteral("2"));
        QCOMPARE(rs->field(QStringLiteral("Page")).toInt(), 1);
        // An empty field reads as a null value, while a name the table lacks throws, so a misspelt
        // field cannot pass for an empty one.
        QVERIFY(rs->field(QStringLiteral("note")).isNull());
        QVERIFY_THROWS_EXCEPTION(core::DbError, rs->field(QStringLiteral("nosuch")));
    }

    // FindFirst and FindLast search from the ends wherever the set stands; FindNext and
    // FindPrevious go on from the current row. With matches at 5, 10 and 15, the search after 15
    // fails and stays there, so FindPrevious then starts from 15 and reaches 10.
    void findsSkipCurrentAndKeepRowOnNoMatch()
    {
        auto rs = openSet();
        const QString mercy = QStringLiteral("body LIKE '*mercy*'");
        rs->FindFirst(mercy);
        QVERIFY(!rs->NoMatch());
        QCOMPARE(id(*rs), 5);
        rs->FindNext(mercy);  // does not consider the current row itself
        QCOMPARE(id(*rs), 10);
        rs->FindNext(mercy);
        QCOMPARE(id(*rs), 15);
        rs->FindNext(mercy);
        QVERIFY(rs->NoMatch());
        QCOMPARE(id(*rs), 15);  // left where it was
        rs->FindPrevious(mercy);
        QCOMPARE(id(*rs), 10);
        rs->FindLast(mercy);
        QCOMPARE(id(*rs), 15);
        rs->FindFirst(QStringLiteral("ID = 7"));
        QCOMPARE(id(*rs), 7);
        // roman is a text column, so its value is quoted, unlike the numbers given for ID and
        // page. Field names in criteria match in any letter case.
        rs->FindFirst(QStringLiteral("ROMAN = '12'"));
        QCOMPARE(id(*rs), 12);
        // Several rows can share a page; the search stops at the first of them, here ID 11.
        rs->FindFirst(QStringLiteral("page = 6"));
        QCOMPARE(id(*rs), 11);
        rs->FindNext(QStringLiteral("ID = 999"));
        QVERIFY(rs->NoMatch());
        rs->MoveFirst();
        QVERIFY(rs->NoMatch());  // a move is not a search: the flag tells of the last search
        // NoMatch still holds the old failure after the move while followsSearch() is already
        // false. Reading both tells a search that has just failed from one that failed earlier.
        QVERIFY(!rs->followsSearch());
        rs->FindFirst(mercy);
        QVERIFY(!rs->NoMatch());
    }

    void bookmarksReturnToTheirRow()
    {
        auto rs = openSet();
        rs->FindFirst(QStringLiteral("ID = 13"));
        const QVariant mark = rs->Bookmark();
        rs->MoveFirst();
        rs->setBookmark(mark);
        QCOMPARE(id(*rs), 13);
        // A bookmark that belongs to no row of the set throws; it does not quietly leave the set
        // where it was.
        QVERIFY_THROWS_EXCEPTION(core::DbError, rs->setBookmark(QVariant(qlonglong(9999))));
    }

    void querySourceNarrowsEverything()
    {
        auto rs = openSet(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*mercy*'"));
        QVERIFY(!rs->isWholeBook());
        QCOMPARE(rs->RecordCount(), 3);
        QCOMPARE(id(*rs), 5);
        rs->FindNext(QStringLiteral("body LIKE '*lamp*'"));
        QCOMPARE(id(*rs), 15);  // row 5 is current, and rows without mercy are not in the set
        // ID 2 is in the table but has no "mercy" in its body. Searches look through the rows of
        // the set, not through the whole table.
        rs->FindFirst(QStringLiteral("ID = 2"));
        QVERIFY(rs->NoMatch());
    }

    // A query without matches is a valid result: Refresh() does not throw, and BOF and EOF are
    // both true, which a set with rows does not show at its first row. The source also shows that
    // SQL keywords and the table name may be written in any letter case.
    void emptySetIsBothBofAndEof()
    {
        auto rs = openSet(QStringLiteral("select * from TBLMAIN where body like '*nowhere*'"));
        QCOMPARE(rs->RecordCount(), 0);
        QVERIFY(rs->isBOF() && rs->isEOF());
        QVERIFY(!rs->hasCurrent());
    }

    // The unknown field makes Refresh() throw. The rows and the current row are replaced after a
    // query has succeeded, so the set can still be read at ID 4.
    void failedRefreshKeepsTheEarlierRows()
    {
        auto rs = openSet();
        rs->FindFirst(QStringLiteral("ID = 4"));
        rs->setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE nosuchfield = 1"));
        QVERIFY_THROWS_EXCEPTION(std::exception, rs->Refresh());
        QCOMPARE(rs->RecordCount(), 20);
        QCOMPARE(id(*rs), 4);
    }

    void quotesInReaderTextAreSearchedLiterally()
    {
        auto rs = openSet();
        // Inside a single-quoted literal, two single quotes stand for one, so the pattern looks
        // for traveller's.
        rs->FindFirst(QStringLiteral("body LIKE '*traveller''s*'"));
        QCOMPARE(id(*rs), 5);
        // Double quotes need no doubling inside single quotes. The next search has it the other
        // way round: the literal is enclosed in double quotes, where "" stands for one, and the
        // pattern becomes *said "mercy*.
        rs->FindFirst(QStringLiteral("body LIKE '*\"mercy\"*'"));
        QCOMPARE(id(*rs), 10);
        rs->FindFirst(QStringLiteral("body LIKE \"*said \"\"mercy*\""));
        QCOMPARE(id(*rs), 10);
    }

    void handlersRunInsideEveryOperation()
    {
        // openSet() would refresh before the handlers were in place, and the first before/after
        // pair would be missing from the log.
        auto rs = std::make_unique<core::RecordSet>(*m_db);
        QStringList log;
        rs->setBeforeMoveHandler([&] { log << QStringLiteral("before"); });
        rs->setRepositionHandler([&] {
            log << QStringLiteral("after:%1").arg(rs->hasCurrent() ? rs->field(QStringLiteral("ID")).toInt() : -1);
        });
        rs->Refresh();
        rs->MoveNext();
        rs->FindFirst(QStringLiteral("ID = 9"));
        // The failed search still runs both handlers. The set stays on row 9, so the log ends with
        // a second "after:9".
        rs->FindFirst(QStringLiteral("ID = 99"));
        QCOMPARE(log, (QStringList{"before", "after:1", "before", "after:2", "before", "after:9", "before", "after:9"}));
    }

    void writtenNoteIsInTheFile()
    {
        auto rs = openSet();
        rs->FindFirst(QStringLiteral("ID = 3"));
        // The note is checked twice: through the set, whose row in memory must show the new text,
        // and through the file, which is read separately by its path. The curly quotes and the
        // accent must survive both ways.
        storeNote(*rs, rs->currentRowId(), QStringLiteral("A note with “quotes” and é"));
        QCOMPARE(rs->field(QStringLiteral("note")).toString(), QStringLiteral("A note with “quotes” and é"));
        QCOMPARE(readField(m_path, 3, QStringLiteral("note")).toString(), QStringLiteral("A note with “quotes” and é"));
    }

    // --- the record-movement handler -----------------------------------------------------

    // A long body is kept in part by the rows in memory: its beginning and the whole of it read
    // through the record set are exactly the body's, outside a walk and during one, whatever its
    // characters take in UTF-8.
    void longBodiesReadWholeAndInPart_data()
    {
        // The lengths are UTF-16 units, as QString counts them, and the rows differ in bytes per
        // unit. The euro sign is one unit and three bytes; the emoji is two units and four bytes.
        // The mixed piece has 5 units and 10 bytes, so 40,000 of them make 200,000 units and
        // 400,000 bytes. A limit that confused units with bytes would cut these bodies at the
        // wrong place.
        QTest::addColumn<QString>("body");
        const qsizetype kept = core::RecordSet::kBodyKept;
        QTest::newRow("short") << QStringLiteral("A short body.");
        QTest::newRow("one character over, ASCII") << QString(kept + 1, QLatin1Char('a'));
        QTest::newRow("three bytes a character") << QString(3 * kept + 7, QChar(0x20AC));
        QTest::newRow("pairs of four bytes") << QString(QStringLiteral("😀")).repeated(kept + 3);
        QTest::newRow("mixed, 200,000") << QString(QStringLiteral("aé€😀")).repeated(40000);
    }
    void longBodiesReadWholeAndInPart()
    {
        QFETCH(QString, body);
        QList<FixtureRow> rows = simpleRows(6);
        rows[1].body = body;
        makeFixtureBook(m_path, rows);
        QString error;
        m_db = core::BookDatabase::open(m_path, &error);
        QVERIFY2(m_db, qPrintable(error));
        auto rs = openSet();
        bool walking = false;
        // The set keeps the pointer and looks at the flag when it needs it, so changing walking
        // below takes effect without another call.
        rs->setWalkFlag(&walking);
        for (const bool walk : {false, true}) {
            rs->MoveFirst();
            walking = walk;
            rs->MoveNext();
            QCOMPARE(id(*rs), 2);
            // The counts lie on both sides of the part kept in memory, and the last one exceeds
            // the body, where left() gives the whole text. In the row of pairs, n = 1 ends in the
            // middle of a character: bodyStart() must return the lone half just as left() does,
            // without rounding to whole characters.
            for (const qsizetype n : {qsizetype(0), qsizetype(1), qsizetype(31501), core::RecordSet::kBodyKept,
                                      core::RecordSet::kBodyKept + 1, body.size() + 1})
                QCOMPARE(rs->bodyStart(n), body.left(n));
            QCOMPARE(rs->field(QStringLiteral("body")).toString(), body);
            walking = false;
        }
    }

    void handlerReportsFailedSearchOutsidePageJump()
    {
        const auto s = openSession();
        core::RecordSet& rs = s->session.records();
        rs.FindFirst(QStringLiteral("ID = 500"));
        QCOMPARE(s->notices.size(), 1);
        QCOMPARE(s->notices[0].text, QStringLiteral("No more text found with your attributes."));
        QCOMPARE(s->notices[0].title, QStringLiteral("Velathra"));
        QCOMPARE(s->notices[0].icon, core::NoticeIcon::Information);
        // RecordFound stays true although nothing was found: outside a page jump, the failure is
        // told by the notice. During a jump it is the other way round, with no notice and the flag
        // false.
        QVERIFY(s->session.flags().RecordFound);
        QCOMPARE(s->composed, 1);  // the page stays, composed again from the same row
        QCOMPARE(id(rs), 1);
        // The walk of the composition moves the record set; the caller still reads NoMatch.
        s->notices.clear();
        rs.FindFirst(QStringLiteral("ID = 501"));
        QVERIFY(rs.NoMatch());
        QCOMPARE(s->notices.size(), 1);
        rs.MoveNext();  // a later move does not report the old failure again
        QCOMPARE(s->notices.size(), 1);
    }

    void handlerIsSilentDuringPageJump()
    {
        const auto s = openSession();
        core::RecordSet& rs = s->session.records();
        // flags() gives access to the session's own flags, so the value set here is the one the
        // movement handler reads.
        s->session.flags().PageJumpActive = true;
        rs.FindFirst(QStringLiteral("page = 300"));
        QVERIFY(s->notices.isEmpty());
        QVERIFY(!s->session.flags().RecordFound);
        // A failed jump composes nothing, unlike a failed search outside a jump, which composes
        // the page again. The code that jumps has RecordFound to go by.
        QCOMPARE(s->composed, 0);
        rs.FindFirst(QStringLiteral("page = 3"));
        QVERIFY(s->session.flags().RecordFound);
        QCOMPARE(s->composed, 1);
    }

    // The handler acts within Refresh(): when the call returns, the notice has been given, the
    // source is tblMain again and the set stands on the first of its 20 rows. Callers must not
    // expect their own query to be in place afterwards.
    void handlerReturnsToWholeBookOnEmptyQuery()
    {
        const auto s = openSession();
        core::RecordSet& rs = s->session.records();
        s->session.flags().QueryActive = true;
        rs.setRecordSource(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*zzz*'"));
        rs.Refresh();
        QCOMPARE(s->noticeTexts(),
                 QStringList{"There were no paragraphs with the text you chose. Try other text, or less text."});
        QCOMPARE(rs.recordSource(), QStringLiteral("tblMain"));
        QCOMPARE(rs.RecordCount(), 20);
        QCOMPARE(id(rs), 1);
        // The empty result and the return to the whole book make one composed page between them,
        // not two.
        QCOMPARE(s->composed, 1);
        QVERIFY(s->session.flags().QueryActive);  // left to the query tool
    }

    void handlerComposesNothingDuringWalk()
    {
        const auto s = openSession();
        core::RecordSet& rs = s->session.records();
        // The flag holds back the composition, not the movement: the two moves reach row 3, and
        // the move after the flag is cleared composes a single page.
        s->session.flags().RecordWalkActive = true;
        rs.MoveNext();
        rs.MoveNext();
        QCOMPARE(s->composed, 0);
        s->session.flags().RecordWalkActive = false;
        rs.MoveNext();
        QCOMPARE(s->composed, 1);
    }

    // Rows numbered 0 and with the largest rowid there is are rows like the others: searches
    // from before the first row and from past the last one reach them, by the file and by the
    // quicker ways alike, and their notes are written.
    void rowsAtTheEdgesOfTheRowidsAreReached()
    {
        const QString path = TestEnvironment::instance().root() + QStringLiteral("/edges.mdb");
        // The statements below create the table, which would fail on a file left by an earlier
        // run.
        QFile::remove(path);
        sqlite3* db = nullptr;
        QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        // ID is declared UNIQUE and not as the primary key, so SQLite keeps it apart from the
        // rowid and the rowids can be chosen freely. The last one is the largest signed 64-bit
        // number. Adding one to it would overflow, and a search for rowids above 0 would miss the
        // first row, so neither may serve as a starting mark.
        QCOMPARE(sqlite3_exec(db,
                              "CREATE TABLE tblMain (ID INTEGER UNIQUE, roman TEXT, page INTEGER, body TEXT, note TEXT);"
                              "INSERT INTO tblMain (rowid, ID, roman, page, body) VALUES "
                              "(0, 1, '1', 1, 'The first section.'), (5, 2, '2', 1, 'The middle one.'), "
                              "(9223372036854775807, 3, '3', 2, 'The last section.');",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(db);
        QString error;
        m_db = core::BookDatabase::open(path, &error);
        QVERIFY2(m_db, qPrintable(error));
        auto rs = openSet();
        QCOMPARE(rs->RecordCount(), 3);
        QCOMPARE(rs->currentRowId(), qint64(0));

        // Each of the criteria matches the first and last rows but not the middle one. Two of them
        // name the last row first, so the answer must follow the order of the rows, not that of
        // the conditions.
        for (const QString& criteria : {QStringLiteral("body LIKE '*section*'"), QStringLiteral("roman = '3' OR roman = '1'"),
                                        QStringLiteral("ID = 3 OR ID = 1")}) {
            rs->MoveLast();
            rs->MoveNext();
            QVERIFY(rs->isEOF());
            rs->FindPrevious(criteria);
            QVERIFY2(!rs->NoMatch(), qPrintable(criteria));
            QCOMPARE(rs->currentRowId(), std::numeric_limits<qint64>::max());
            // From the last row this steps to EOF again, where a forward search has nothing left.
            // The same is tried at the other end below, backwards from BOF.
            rs->MoveNext();
            rs->FindNext(criteria);
            QVERIFY(rs->NoMatch());
            rs->MoveFirst();
            rs->MovePrevious();
            QVERIFY(rs->isBOF());
            rs->FindNext(criteria);
            QVERIFY2(!rs->NoMatch(), qPrintable(criteria));
            QCOMPARE(rs->currentRowId(), qint64(0));
            rs->MovePrevious();
            rs->FindPrevious(criteria);
            QVERIFY(rs->NoMatch());
        }
        rs->MoveLast();
        storeNote(*rs, rs->currentRowId(), QStringLiteral("On the last row"));
        QCOMPARE(readField(path, 3, QStringLiteral("note")).toString(), QStringLiteral("On the last row"));
    }

    // --- the book file -------------------------------------------------------------------

    // The whole book is read as its first rows, and the rest of the list when something needs
    // it: every operation that does gives the answer it gives on a list read whole.
    void rowListCompletedWhenNeeded_data()
    {
        QTest::addColumn<QString>("operation");
        for (const char* op : {"count", "last", "walk", "find by ID", "find by text", "find backwards", "bookmark",
                               "complete", "steps of 50", "steps of 64", "a step, then a walk"})
            QTest::newRow(op) << QString::fromLatin1(op);
    }
    void rowListCompletedWhenNeeded()
    {
        QFETCH(QString, operation);
        // Three times the first portion leaves two portions unread: with 64 first rows, n is 192
        // and 128 remain.
        const int n = 3 * core::RecordSet::kFirstRows;
        QList<FixtureRow> rows = simpleRows(n);
        // The marker lies well past the first rows, at index 172 and so ID 173 when n is 192. A
        // search limited to the rows already read would miss it.
        rows[n - 20].body = QStringLiteral("The marker is here.");
        makeFixtureBook(m_path, rows);
        QString error;
        m_db = core::BookDatabase::open(m_path, &error);
        QVERIFY2(m_db, qPrintable(error));
        auto rs = openSet();
        QVERIFY(!rs->rowsComplete());
        QCOMPARE(id(*rs), 1);

        if (operation == QLatin1String("count")) {
            QCOMPARE(rs->RecordCount(), n);
        } else if (operation == QLatin1String("last")) {
            rs->MoveLast();
            QCOMPARE(id(*rs), n);
            QCOMPARE(rs->position(), n - 1);
        } else if (operation == QLatin1String("walk")) {
            int expected = 1;
            while (!rs->isEOF()) {
                QCOMPARE(id(*rs), expected++);
                rs->MoveNext();
            }
            // The counter rises once after each row, so it ends at n + 1 when no row was skipped
            // or repeated where the first rows and the rest meet.
            QCOMPARE(expected, n + 1);
        } else if (operation == QLatin1String("find by ID")) {
            rs->FindFirst(QStringLiteral("ID = %1").arg(n - 5));
            QVERIFY(!rs->NoMatch());
            QCOMPARE(id(*rs), n - 5);
            // position() counts from zero: ID 187 of 192 stands at position 186. The position must
            // be right even when the search went past the rows read so far.
            QCOMPARE(rs->position(), n - 6);
        } else if (operation == QLatin1String("find by text")) {
            rs->FindNext(QStringLiteral("body LIKE '*marker*'"));
            QVERIFY(!rs->NoMatch());
            QCOMPARE(id(*rs), n - 19);
        } else if (operation == QLatin1String("find backwards")) {
            rs->FindLast(QStringLiteral("body LIKE '*body text*'"));
            QCOMPARE(id(*rs), n);
            QCOMPARE(rs->position(), n - 1);
        } else if (operation == QLatin1String("bookmark")) {
            // The bookmark comes from another set over the same book, because moving rs to the
            // last row would complete its list before the bookmark was tried.
            auto whole = openSet();
            whole->MoveLast();
            const QVariant last = whole->Bookmark();
            rs->setBookmark(last);
            QCOMPARE(id(*rs), n);
        } else if (operation.startsWith(QLatin1String("steps of"))) {
            // The rest (128 rows) in steps: the last one shorter than a step, or just as long.
            const int step = operation.mid(9).toInt();
            // The call that returns true ends the loop without being counted inside it, hence the
            // start at 1. Of 128 rows, steps of 50 take 50, 50 and 28, which is 3 calls; steps of
            // 64 take 2, so a full last step must report the end itself and not need an empty call
            // after it.
            int steps = 1;
            while (!rs->completeRowsStep(step)) {
                QVERIFY(steps < n);
                ++steps;
            }
            QCOMPARE(steps, (n - core::RecordSet::kFirstRows + step - 1) / step);
            QCOMPARE(id(*rs), 1);
        } else if (operation == QLatin1String("a step, then a walk")) {
            // Ten rows beyond the first are in the list now, and the walk must go on from there
            // without reading them twice.
            QVERIFY(!rs->completeRowsStep(10));
            QVERIFY(!rs->rowsComplete());
            int expected = 1;
            while (!rs->isEOF()) {
                QCOMPARE(id(*rs), expected++);
                rs->MoveNext();
            }
            QCOMPARE(expected, n + 1);
        } else {
            rs->completeRows();
        }
        QVERIFY(rs->rowsComplete());
        QCOMPARE(rs->RecordCount(), n);
        rs->MoveLast();
        QCOMPARE(id(*rs), n);
    }

    // The rest of the list is the rest of the book as it was at the Refresh: rows another program
    // adds afterwards are not part of the set, as they would not be had the list been read whole.
    void rowsAddedAfterTheRefreshStayOut()
    {
        const int n = 2 * core::RecordSet::kFirstRows;
        makeFixtureBook(m_path, simpleRows(n));
        QString error;
        m_db = core::BookDatabase::open(m_path, &error);
        QVERIFY2(m_db, qPrintable(error));
        auto rs = openSet();
        QVERIFY(!rs->rowsComplete());
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_path).constData(), &other), SQLITE_OK);
        // SQLite gives the new row a rowid above the largest present, so it lands just behind the
        // part still to be read. A completion that simply read to the end of the table would take
        // it in and count n + 1 rows.
        QCOMPARE(sqlite3_exec(other, "INSERT INTO tblMain (ID, roman, page, body) VALUES (999, '999', 99, 'Added.')",
                              nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(other);
        QCOMPARE(rs->RecordCount(), n);
        rs->MoveLast();
        QCOMPARE(id(*rs), n);
        // A book no longer than the first rows is read whole at once.
        makeFixtureBook(m_path, simpleRows(core::RecordSet::kFirstRows));
        m_db = core::BookDatabase::open(m_path, &error);
        QVERIFY2(m_db, qPrintable(error));
        // Exactly kFirstRows rows is the limiting case: the set must know after Refresh() that
        // nothing follows, though the first portion is full.
        QVERIFY(openSet()->rowsComplete());
    }

    void badFilesAreRefusedUntouched_data()
    {
        QTest::addColumn<QByteArray>("kind");
        QTest::newRow("text file") << QByteArray("text");
        QTest::newRow("cut short") << QByteArray("short");
        QTest::newRow("no tblMain") << QByteArray("notable");
        QTest::newRow("field missing") << QByteArray("nofield");
    }
    void badFilesAreRefusedUntouched()
    {
        QFETCH(QByteArray, kind);
        const QString path = TestEnvironment::instance().root() + QStringLiteral("/bad.mdb");
        QFile::remove(path);
        if (kind == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("This is not a book.\r\n");
        } else if (kind == "short") {
            // Half of a real book still begins with a valid SQLite header, so checking the start
            // of the file is not enough to refuse it. Both files close at the end of this block,
            // which writes the data out before the file is opened below.
            QFile src(m_path);
            QVERIFY(src.open(QIODevice::ReadOnly));
            const QByteArray all = src.readAll();
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(all.left(all.size() / 2));
        } else {
            makeFixtureBook(path, simpleRows(3));
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            // The first statement leaves a sound database without tblMain. The others rebuild
            // tblMain without its note column, so the table is found and the refusal must come
            // from checking its fields.
            const char* sql = kind == "notable"
                                  ? "ALTER TABLE tblMain RENAME TO other"
                                  : "CREATE TABLE t2 AS SELECT ID, roman, page, body FROM tblMain; DROP TABLE tblMain; "
                                    "ALTER TABLE t2 RENAME TO tblMain";
            QCOMPARE(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        QFile before(path);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        before.close();

        QString error;
        QVERIFY(!core::BookDatabase::open(path, &error));
        QVERIFY(!error.isEmpty());

        QFile after(path);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
        // SQLite names its rollback journal after the database with "-journal" added. One left
        // here would show that opening had begun to write.
        QVERIFY(!QFile::exists(path + QStringLiteral("-journal")));
    }

    void fileExistsAnswers()
    {
        const QString root = TestEnvironment::instance().root();
        QVERIFY(core::FileExists(m_path));
        QVERIFY(!core::FileExists(root));                                     // a folder
        QVERIFY(!core::FileExists(root + QStringLiteral("/missing/x.mdb")));  // a missing folder
        QVERIFY(!core::FileExists(root + QStringLiteral("/nothing.mdb")));
        // An empty name must answer false like a missing file.
        QVERIFY(!core::FileExists(QString()));
    }

    void searchListOrder()
    {
        const QStringList candidates = core::databaseCandidates();
        QCOMPARE(candidates.size(), 10);
        const QString dataHome = TestEnvironment::instance().dataHome();
        QCOMPARE(candidates[0], dataHome + QStringLiteral("/korvin/korvin.mdb"));
        // The bare name is resolved against the working folder, so this entry and the next point
        // to the same file, once relative and once in full.
        QCOMPARE(candidates[2], QStringLiteral("korvin.mdb"));
        QCOMPARE(candidates[3], QDir::currentPath() + QStringLiteral("/korvin.mdb"));
        QCOMPARE(candidates[4], dataHome + QStringLiteral("/tolvar/korvin/korvin.mdb"));
        // The program's own folder, which the "Unable to find" message points the reader to.
        QCOMPARE(candidates[5], QCoreApplication::applicationDirPath() + QStringLiteral("/korvin.mdb"));
        QCOMPARE(candidates[9].right(26), QStringLiteral("/sorvane/korvin/korvin.mdb"));
    }

    void searchListFindsWorkingFolderThenUserFolderFirst()
    {
        const QString work = TestEnvironment::instance().workDir() + QStringLiteral("/korvin.mdb");
        const QString user = TestEnvironment::instance().dataHome() + QStringLiteral("/korvin/korvin.mdb");
        // A book left in either place would spoil the first check, which expects no candidate to
        // exist. The removal at the end is not reached when a check fails, so it cannot replace
        // this one.
        QFile::remove(work);
        QFile::remove(user);
        const auto foundPath = [] {
            const std::optional<core::FoundBook> found = core::findDatabase();
            return found ? found->path : QString();
        };
        QVERIFY(!core::findDatabase());
        makeFixtureBook(work, simpleRows(2));
        // The path comes back as it stands in the list, here the relative name, which shows that
        // the entry at index 2 was reached before the full path at index 3.
        QCOMPARE(foundPath(), QStringLiteral("korvin.mdb"));
        QDir().mkpath(QFileInfo(user).path());
        makeFixtureBook(user, simpleRows(2));
        // Both books exist now, and the user folder wins because it is at index 0.
        QCOMPARE(foundPath(), user);
        // The list the book was found by goes with it, for placing the book.
        QCOMPARE(core::findDatabase()->candidates, core::databaseCandidates());
        QFile::remove(work);
        QFile::remove(user);
    }
};

VELATHRA_TEST_MAIN(TestRecordSet)
#include "tst_record_set.moc"
