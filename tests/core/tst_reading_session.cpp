// The reading session without a window: the book the search list found opened (an Access book
// converted, with the notice returned for the window to show), find in the book, a page that cannot
// be composed, query mode, the page jumps' probing, and the note binding over a stand-in pane
// (written into its own section at a move, a write that replaces only the note the pane was shown,
// a refused write kept and retried, the empty-note rule, the write while typing).

#include "access_fixtures.h"
#include "core/record_set.h"
#include "core/reader_settings.h"
#include "core/text.h"
#include "core/notice.h"
#include "core/reading/note_binding.h"
#include "core/reading/reading_session.h"
#include "test_support.h"

#include <QTimer>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

using namespace testing;

namespace {

// The note pane as the window's note box behaves: every change of its text reaches the binding.
class StandInPane : public core::NotePane {
public:
    core::NoteBinding* binding = nullptr;
    QString value;

    QString text() const override { return value; }
    void setText(const QString& text) override
    {
        value = text;
        binding->paneEdited();
    }
    void type(const QString& text) { setText(value + text); }
};

// Another program that reserves the book for writing while it lives.
class WriteLock {
public:
    explicit WriteLock(const QString& path)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        m_ok = sqlite3_exec(m_db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() { release(); }
    bool ok() const { return m_ok; }
    void release()
    {
        if (m_db)
            sqlite3_close(m_db);  // rolls back
        m_db = nullptr;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_ok = false;
};

}  // namespace

class TestReadingSession : public QObject {
    Q_OBJECT

    QString m_path;
    std::unique_ptr<core::ReadingSession> m_session;
    StandInPane m_pane;
    QList<core::Notice> m_notices;
    QList<int> m_noticedAt;   // the current section when each notice came
    core::PageView m_page;     // the page last composed
    QStringList m_findTexts;  // what the session put into the find box
    int m_shows = 0;
    int m_composed = 0;       // pages composed
    int m_failedPages = 0;    // pages that could not be composed

    bool open(const QList<FixtureRow>& rows)
    {
        makeFixtureBook(m_path, rows);
        m_session = std::make_unique<core::ReadingSession>();
        m_pane.binding = &m_session->notes();
        m_pane.value.clear();
        m_session->notes().setPane(&m_pane);
        connect(m_session.get(), &core::ReadingSession::notice, this, [this](const core::Notice& n) {
            m_notices << n;
            m_noticedAt << (records().hasCurrent() ? currentId() : -1);
        });
        connect(m_session.get(), &core::ReadingSession::pageComposed, this,
                [this](const core::PageView& page) {
                    m_page = page;
                    ++m_composed;
                });
        connect(m_session.get(), &core::ReadingSession::pageFailed, this, [this] { ++m_failedPages; });
        connect(m_session.get(), &core::ReadingSession::findTextSet, this,
                [this](const QString& text) { m_findTexts << text; });
        connect(m_session.get(), &core::ReadingSession::showWanted, this, [this] { ++m_shows; });
        QString error;
        if (!m_session->openBook(m_path, &error) || !m_session->openRecordSet(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        // A refused write fails at once rather than after the whole busy timeout.
        m_session->database()->setBusyTimeout(0);
        return true;
    }
    core::RecordSet& records() { return m_session->records(); }
    int currentId() { return records().field(QStringLiteral("ID")).toInt(); }
    QVariant storedNote(int id) const { return readField(m_path, id, QStringLiteral("note")); }
    QStringList noticeTexts() const
    {
        QStringList texts;
        for (const core::Notice& n : m_notices)
            texts << n.text;
        return texts;
    }
    static QList<FixtureRow> bookOf(const QStringList& bodies, const QList<int>& pages = {})
    {
        QList<FixtureRow> rows;
        for (int i = 1; i <= bodies.size(); ++i)
            rows.append({i, QString::number(i), pages.isEmpty() ? i : pages.at(i - 1), bodies.at(i - 1), QVariant()});
        return rows;
    }
    void goToId(int id)
    {
        records().FindFirst(QStringLiteral("ID = %1").arg(id));
        QCOMPARE(currentId(), id);
        m_notices.clear();
        m_noticedAt.clear();
    }
    static QList<FixtureRow> rowsWithNotes()
    {
        QList<FixtureRow> rows = simpleRows(12);
        rows[4].note = QStringLiteral("An old note.");
        return rows;
    }

private slots:
    void init()
    {
        core::readerSettings().reset();
        m_path = TestEnvironment::instance().root() + QStringLiteral("/session.mdb");
        m_notices.clear();
        m_noticedAt.clear();
        m_page = {};
        m_findTexts.clear();
        m_shows = 0;
        m_composed = 0;
        m_failedPages = 0;
    }
    void cleanup() { m_session.reset(); }

    // --- the book the search list found ----------------------------------------------------
    void openingTheFoundBook_data()
    {
        QTest::addColumn<QString>("book");
        QTest::newRow("SQLite book") << "sqlite";
        QTest::newRow("Access book") << "access";
        QTest::newRow("damaged Access book") << "damaged";
    }
    void openingTheFoundBook()
    {
        QFETCH(QString, book);
        clearBookPlaces();
        const QString found = workBookPath();
        if (book == QLatin1String("sqlite")) {
            makeFixtureBook(found, simpleRows(3));
        } else {
            QByteArray file = fileBytes(accessFixture(QStringLiteral("small-V2000.mdb")));
            QVERIFY(!file.isEmpty());
            if (book == QLatin1String("damaged"))
                file.truncate(file.size() - 1);
            writeFile(found, file);
        }
        const QByteArray before = fileBytes(found);
        core::ReadingSession session;
        QList<bool> busy;
        QList<core::Notice> signalled;
        connect(&session, &core::ReadingSession::busyChanged, this, [&](bool on) { busy << on; });
        connect(&session, &core::ReadingSession::notice, this, [&](const core::Notice& n) { signalled << n; });

        const core::BookOpening opening = session.openFoundBook({found, core::databaseCandidates()});
        // The placing runs under the busy pointer; the notice is returned, never signalled.
        QCOMPARE(busy, QList<bool>({true, false}));
        QVERIFY(signalled.isEmpty());
        QCOMPARE(fileBytes(found), before);
        if (book == QLatin1String("damaged")) {
            QVERIFY(!opening.ok);
            QCOMPARE(opening.failedFile, found);
            QVERIFY2(opening.error.contains(QLatin1String("cut short")), qPrintable(opening.error));
            QVERIFY(!opening.notice);
            QVERIFY(!session.database());
            QCOMPARE(filesIn(readerFolder()), QStringList());
            return;
        }
        QVERIFY2(opening.ok, qPrintable(opening.error));
        QVERIFY(session.database());
        QString error;
        QVERIFY2(session.openRecordSet(&error), qPrintable(error));
        if (book == QLatin1String("sqlite")) {
            QCOMPARE(session.databaseName(), found);
            QVERIFY(!opening.notice);
            QCOMPARE(session.records().RecordCount(), 3);
        } else {
            QCOMPARE(session.databaseName(), readerBook());
            QVERIFY(opening.notice);
            QCOMPARE(opening.notice->title, core::kBookTitle);
            QCOMPARE(opening.notice->icon, core::NoticeIcon::Information);
            QVERIFY2(opening.notice->text.contains(QStringLiteral("kept from now on in ") + readerBook()),
                     qPrintable(opening.notice->text));
            QCOMPARE(session.records().RecordCount(), accessRows(QStringLiteral("small.json")).size());
        }
    }

    // --- find in the book ------------------------------------------------------------------

    void findInTheBook_data()
    {
        QTest::addColumn<int>("startId");
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("foundId");  // 0: no match
        QTest::newRow("first") << 4 << int(core::FindDirection::First) << 1;
        QTest::newRow("last") << 1 << int(core::FindDirection::Last) << 5;
        QTest::newRow("next, past the current section") << 1 << int(core::FindDirection::Next) << 3;
        QTest::newRow("previous") << 5 << int(core::FindDirection::Previous) << 3;
        QTest::newRow("nothing after the last") << 5 << int(core::FindDirection::Next) << 0;
        QTest::newRow("nothing before the first") << 1 << int(core::FindDirection::Previous) << 0;
    }
    void findInTheBook()
    {
        QFETCH(int, startId);
        QFETCH(int, direction);
        QFETCH(int, foundId);
        QVERIFY(open(bookOf({"grace one", "plain", "the grace two", "plain again", "GRACE three", "plain end"})));
        goToId(startId);
        const core::FindResult result = m_session->findInBody(core::FindDirection(direction), QStringLiteral("grace"));
        if (foundId > 0) {
            QCOMPARE(result, core::FindResult::Found);
            QCOMPARE(currentId(), foundId);
            QVERIFY(m_notices.isEmpty());
            QVERIFY(m_page.text.startsWith(records().field(QStringLiteral("body")).toString()));
            return;
        }
        // The handler's notice comes inside the search, the tool's own after the position came back.
        QCOMPARE(result, core::FindResult::NoMatch);
        QCOMPARE(noticeTexts(), (QStringList{QStringLiteral("No more text found with your attributes."),
                                             QStringLiteral("There were no more paragraphs found containing your "
                                                            "search text.")}));
        QCOMPARE(m_notices[0].title, QStringLiteral("Velathra"));
        QCOMPARE(m_notices[1].title, QStringLiteral("Pellucan"));
        QCOMPARE(m_notices[1].icon, core::NoticeIcon::Information);
        QCOMPARE(currentId(), startId);
        QVERIFY(m_page.text.startsWith(records().field(QStringLiteral("body")).toString()));
    }

    void findKeepsToAQueryResultAndReportsAFailure()
    {
        QVERIFY(open(bookOf({"grace one", "plain", "the grace two", "plain again", "GRACE three"})));
        QString error;
        QVERIFY(m_session->applyQuery(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*three*' OR body LIKE "
                                                     "'*plain*'"),
                                      QStringLiteral("three"), false, &error));
        QCOMPARE(m_session->findInBody(core::FindDirection::First, QStringLiteral("grace")), core::FindResult::Found);
        QCOMPARE(currentId(), 5);

        m_notices.clear();
        renameTable(m_path, "tblMain", "tblAway");
        QCOMPARE(m_session->findInBody(core::FindDirection::First, QStringLiteral("plain")), core::FindResult::Failed);
        renameTable(m_path, "tblAway", "tblMain");
        QCOMPARE(m_notices.size(), 1);
        QVERIFY2(m_notices[0].text.contains(QStringLiteral("no such table")), qPrintable(m_notices[0].text));
        QCOMPARE(m_notices[0].title, QStringLiteral("Pellucan"));
        QCOMPARE(m_notices[0].icon, core::NoticeIcon::Exclamation);
        QCOMPARE(currentId(), 5);
    }

    // --- the page --------------------------------------------------------------------------

    // The page shown so far is withdrawn only when the new one cannot be composed, never before
    // a page that can: a window that emptied its box before every page would lay out and paint
    // each page twice.
    void onlyAFailedPageWithdrawsTheOneShown()
    {
        QVERIFY(open(bookOf({"one", "two", "three", "four", "five", "six"})));
        m_composed = 0;
        records().MoveNext();
        records().MoveLast();
        QCOMPARE(m_composed, 2);
        QCOMPARE(m_failedPages, 0);

        goToId(2);
        m_composed = 0;
        renameTable(m_path, "tblMain", "tblAway");
        // The failure goes on to the tool that moved, which tells it.
        QVERIFY_THROWS_EXCEPTION(core::DbError, records().MoveNext());
        renameTable(m_path, "tblAway", "tblMain");
        QCOMPARE(m_failedPages, 1);
        QCOMPARE(m_composed, 0);
        QVERIFY(!m_session->flags().RecordWalkActive);

        records().MoveNext();
        QCOMPARE(m_composed, 1);
        QCOMPARE(m_failedPages, 1);
        QVERIFY(m_page.text.startsWith(records().field(QStringLiteral("body")).toString()));
    }

    // --- query mode ------------------------------------------------------------------------

    void aQueryNarrowsTheBookAndTellsTheCount_data()
    {
        QTest::addColumn<bool>("countWanted");
        QTest::newRow("the count told") << true;
        QTest::newRow("the headers index shows the result") << false;
    }
    void aQueryNarrowsTheBookAndTellsTheCount()
    {
        QFETCH(bool, countWanted);
        QVERIFY(open(bookOf({"plain", "mercy one", "plain", "Mercy two", "plain", "and mercy three", "plain"})));
        goToId(5);
        QString error;
        QVERIFY(m_session->applyQuery(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*mercy*'"),
                                      QStringLiteral("mercy"), countWanted, &error));
        QVERIFY(m_session->flags().QueryActive);
        QVERIFY(!records().isWholeBook());
        QCOMPARE(records().RecordCount(), 3);
        QCOMPARE(currentId(), 2);  // read from the first section of the result
        QVERIFY(m_page.text.startsWith(QStringLiteral("mercy one\r\n\r\nMercy two")));
        QCOMPARE(m_page.caption, QStringLiteral("Velathra - Section: 2  p.2"));  // the query form
        QCOMPARE(m_findTexts, QStringList{QStringLiteral("mercy")});
        if (!countWanted) {
            QVERIFY(m_notices.isEmpty());
            return;
        }
        QCOMPARE(noticeTexts(), QStringList{QStringLiteral("Query Results:\r\n\r\nThere were 3 paragraph/sections "
                                                           "found.\r\n\r\nTo see a nice list of their headers choose "
                                                           "the VIEW menu then the HEADERS INDEX option.")});
        QCOMPARE(m_notices[0].title, QStringLiteral("Velathra"));
        // Told over the last section of the result, the move that completes the count.
        QCOMPARE(m_noticedAt, QList<int>{6});
    }

    void anEmptyQueryResultGivesTheWholeBookBack()
    {
        QVERIFY(open(bookOf({"plain", "mercy one", "plain", "plain"})));
        goToId(3);
        QString error;
        QVERIFY(m_session->applyQuery(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*nowhere*'"),
                                      QStringLiteral("nowhere"), true, &error));
        QCOMPARE(noticeTexts(), QStringList{QStringLiteral("There were no paragraphs with the text you chose. Try "
                                                           "other text, or less text.")});
        QVERIFY(!m_session->flags().QueryActive);
        QVERIFY(records().isWholeBook());
        QCOMPARE(records().RecordCount(), 4);
        QCOMPARE(currentId(), 1);
        QVERIFY(m_page.text.startsWith(QStringLiteral("plain\r\n\r\nmercy one")));
        QCOMPARE(m_findTexts, (QStringList{QStringLiteral("nowhere"), QStringLiteral("nowhere")}));
        QCOMPARE(m_shows, 1);

        // The tools refused during a query work again.
        m_session->jumpToSection(QStringLiteral("3"));
        QCOMPARE(currentId(), 3);
    }

    // Another program empties tblMain while the book is open: the query finds nothing, the whole
    // book it falls back to has nothing either, and that is the end of it (once told, no endless
    // return to a whole book that is empty).
    void aBookEmptiedMeanwhileEndsTheFallBack()
    {
        QVERIFY(open(bookOf({"plain", "mercy one", "plain"})));
        goToId(2);
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_path).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "DELETE FROM tblMain", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);

        QString error;
        QVERIFY2(m_session->applyQuery(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*mercy*'"),
                                       QStringLiteral("mercy"), false, &error),
                 qPrintable(error));
        QCOMPARE(noticeTexts(), QStringList{QStringLiteral("There were no paragraphs with the text you chose. Try "
                                                           "other text, or less text.")});
        QVERIFY(!m_session->flags().QueryActive);
        QVERIFY(records().isWholeBook());
        QCOMPARE(records().RecordCount(), 0);
        QVERIFY(!records().hasCurrent());

        m_session->undoQuery();
        QCOMPARE(m_notices.size(), 1);
        QCOMPARE(records().RecordCount(), 0);
    }

    void aFailedQueryKeepsTheRowsAndUndoGivesTheBookBack()
    {
        QVERIFY(open(bookOf({"plain", "mercy one", "plain", "Mercy two"})));
        goToId(3);
        QString error;
        QVERIFY(!m_session->applyQuery(QStringLiteral("SELECT * FROM tblMain WHERE nosuchfield LIKE '*x*'"),
                                       QStringLiteral("x"), true, &error));
        QVERIFY2(error.contains(QStringLiteral("nosuchfield")), qPrintable(error));
        QVERIFY(m_notices.isEmpty());
        QVERIFY(m_findTexts.isEmpty());
        QVERIFY(m_session->flags().QueryActive);
        QCOMPARE(records().RecordCount(), 4);
        QCOMPARE(currentId(), 3);

        QVERIFY(m_session->applyQuery(QStringLiteral("SELECT * FROM tblMain WHERE body LIKE '*mercy*'"),
                                      QStringLiteral("mercy"), false, &error));
        QCOMPARE(records().RecordCount(), 2);
        m_session->undoQuery();
        QVERIFY(!m_session->flags().QueryActive);
        QVERIFY(records().isWholeBook());
        QCOMPARE(records().RecordCount(), 4);
        QCOMPARE(currentId(), 1);
        QVERIFY(m_notices.isEmpty());
    }

    // --- page jumps ------------------------------------------------------------------------

    void pageJumpsProbeTenPagesFurther_data()
    {
        QTest::addColumn<bool>("scrollBar");  // or the page dialog
        QTest::addColumn<QList<int>>("pages");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("foundId");  // 0: stays where it was
        const QList<int> ascending = {1, 1, 2, 5, 5, 9, 20, 40};
        // A book whose pages do not follow its order: the nearest page is not the first row that
        // lies within the ten pages.
        const QList<int> unordered = {1, 1, 2, 9, 5, 5, 40, 20};
        for (const bool bar : {true, false}) {
            const char* tool = bar ? "scroll bar" : "page dialog";
            QTest::addRow("%s, a section on the page", tool) << bar << ascending << 5 << 4;
            QTest::addRow("%s, two pages further", tool) << bar << ascending << 3 << 4;
            QTest::addRow("%s, ten pages further", tool) << bar << ascending << 10 << 7;
            QTest::addRow("%s, none within ten pages", tool) << bar << ascending << 21 << 0;
            QTest::addRow("%s, pages out of order, on the page", tool) << bar << unordered << 5 << 5;
            QTest::addRow("%s, pages out of order, the nearest after a farther one", tool)
                << bar << unordered << 4 << 5;
            QTest::addRow("%s, pages out of order, ten pages further", tool) << bar << unordered << 10 << 8;
            QTest::addRow("%s, pages out of order, none within ten pages", tool) << bar << unordered << 21 << 0;
        }
    }
    void pageJumpsProbeTenPagesFurther()
    {
        QFETCH(bool, scrollBar);
        QFETCH(QList<int>, pages);
        QFETCH(int, page);
        QFETCH(int, foundId);
        QVERIFY(open(bookOf({"one", "two", "three", "four", "five", "six", "seven", "eight"}, pages)));
        goToId(2);
        if (scrollBar)
            m_session->jumpToScrollPage(page);
        else
            m_session->goToPage(page);
        QVERIFY(m_notices.isEmpty());
        QVERIFY(!m_session->flags().PageJumpActive);
        QCOMPARE(m_session->flags().RecordFound, foundId > 0);
        QCOMPARE(currentId(), foundId > 0 ? foundId : 2);
    }

    void pageJumpsDuringAQuery()
    {
        QVERIFY(open(bookOf({"one", "two", "three", "four", "five", "six"}, {1, 2, 3, 4, 5, 6})));
        QString error;
        QVERIFY(m_session->applyQuery(QStringLiteral("SELECT * FROM tblMain WHERE ID >= 3"), QString(), false, &error));
        // The scroll bar refuses, searching nothing.
        m_session->flags().RecordFound = false;
        m_session->jumpToScrollPage(5);
        QCOMPARE(noticeTexts(), QStringList{QStringLiteral("Please press the UnQuery button to return all the "
                                                           "paragraphs back before using this tool.")});
        QCOMPARE(m_notices[0].icon, core::NoticeIcon::Information);
        QCOMPARE(currentId(), 3);
        QVERIFY(!m_session->flags().RecordFound);
        QVERIFY(!m_session->flags().PageJumpActive);
        // The page dialog searches the result.
        m_notices.clear();
        m_session->goToPage(1);
        QCOMPARE(currentId(), 3);
        m_session->goToPage(5);
        QCOMPARE(currentId(), 5);
        QVERIFY(m_notices.isEmpty());
        // The section list refuses.
        m_session->jumpToSection(QStringLiteral("6"));
        QCOMPARE(noticeTexts(), QStringList{QStringLiteral("You can't use this tool in a query. Press the UnQuery "
                                                           "button if need be.")});
        QCOMPARE(m_notices[0].icon, core::NoticeIcon::Exclamation);
        QCOMPARE(currentId(), 5);
    }

    // --- the note binding ------------------------------------------------------------------

    void aNoteGoesIntoItsOwnSection_data()
    {
        QTest::addColumn<QString>("move");
        QTest::newRow("next section") << QStringLiteral("next");
        QTest::newRow("a search") << QStringLiteral("search");
        QTest::newRow("a new record source") << QStringLiteral("refresh");
        QTest::newRow("the end of the program") << QStringLiteral("end");
    }
    void aNoteGoesIntoItsOwnSection()
    {
        QFETCH(QString, move);
        QVERIFY(open(rowsWithNotes()));
        records().FindFirst(QStringLiteral("ID = 3"));
        QCOMPARE(m_pane.value, QString());
        m_pane.type(QStringLiteral("About three"));
        QVERIFY(m_session->notes().changed());
        // The page composition walks three rows further; none of them takes the note.
        QVERIFY(storedNote(3).isNull());

        if (move == QLatin1String("next"))
            records().MoveNext();
        else if (move == QLatin1String("search"))
            records().FindFirst(QStringLiteral("ID = 5"));
        else if (move == QLatin1String("refresh"))
            records().Refresh();
        else
            QVERIFY(m_session->notes().writePending());

        QCOMPARE(storedNote(3).toString(), QStringLiteral("About three"));
        QVERIFY(!m_session->notes().changed());
        QVERIFY(storedNote(4).isNull());
        QVERIFY(storedNote(1).isNull());
        const QHash<QString, QString> shown = {{"next", QString()},
                                               {"search", QStringLiteral("An old note.")},
                                               {"refresh", QString()},
                                               {"end", QStringLiteral("About three")}};
        QCOMPARE(m_pane.value, shown.value(move));
        QCOMPARE(m_session->notes().loadedText(), shown.value(move));
        QVERIFY(m_notices.isEmpty());
    }

    void anUnchangedNoteIsNotWritten()
    {
        QVERIFY(open(rowsWithNotes()));
        records().FindFirst(QStringLiteral("ID = 5"));
        QCOMPARE(m_pane.value, QStringLiteral("An old note."));
        QVERIFY(!m_session->notes().changed());
        // Another program changes the note meanwhile; the move leaves its change alone.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_path).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "UPDATE tblMain SET note = 'theirs' WHERE ID = 5", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        sqlite3_close(other);
        records().MoveNext();
        QCOMPARE(storedNote(5).toString(), QStringLiteral("theirs"));
    }

    void aRefusedWriteIsKeptAndRetried()
    {
        QVERIFY(open(rowsWithNotes()));
        WriteLock lock(m_path);
        QVERIFY(lock.ok());
        m_pane.type(QStringLiteral("Words worth keeping"));
        records().MoveNext();
        // Told once for the move, although the composition's walk moves three times more.
        QCOMPARE(m_notices.size(), 1);
        QVERIFY2(m_notices[0].text.startsWith(QStringLiteral("Your note could not be saved.") + core::kCrLf + core::kCrLf),
                 qPrintable(m_notices[0].text));
        QVERIFY2(m_notices[0].text.contains(QStringLiteral("locked")), qPrintable(m_notices[0].text));
        QCOMPARE(m_notices[0].title, QStringLiteral("Velathra"));
        QCOMPARE(m_notices[0].icon, core::NoticeIcon::Exclamation);
        // The position moved on; the note stays in the pane, still section 1's.
        QCOMPARE(currentId(), 2);
        QCOMPARE(m_pane.value, QStringLiteral("Words worth keeping"));
        QVERIFY(m_session->notes().changed());
        QCOMPARE(m_session->notes().rowId(), 1);
        QVERIFY(storedNote(1).isNull());

        // Tried again, and told again, at the next move.
        m_pane.type(QStringLiteral(", and more"));
        records().MoveNext();
        QCOMPARE(m_notices.size(), 2);
        QCOMPARE(m_pane.value, QStringLiteral("Words worth keeping, and more"));

        // Once the file can be written, the next move writes the note into section 1.
        lock.release();
        records().MoveNext();
        QCOMPARE(m_notices.size(), 2);
        QCOMPARE(storedNote(1).toString(), QStringLiteral("Words worth keeping, and more"));
        QVERIFY(storedNote(4).isNull());
        QCOMPARE(currentId(), 4);
        QCOMPARE(m_pane.value, QString());  // now the current section's own note
        QVERIFY(!m_session->notes().changed());
    }

    // The write replaces only the note the pane was loaded with. Another connection changes the
    // note of section 1 between the load and the write; what the file and the pane hold then, and
    // what the reader is told ("typing": both texts joined; "clearing": their note kept over one
    // cleared here).
    void aWriteReplacesOnlyTheNoteItWasShown_data()
    {
        QTest::addColumn<QString>("before");   // the note in the file at the load, as SQL
        QTest::addColumn<QString>("theirs");   // what the other connection writes, as SQL; empty: nothing
        QTest::addColumn<QString>("action");   // "type <text>", "rule" (the empty-note rule), "clear"
        QTest::addColumn<QString>("stored");   // the note in the file afterwards
        QTest::addColumn<QString>("told");     // "joined": the pane's status told the reader, no box

        const QString sep = QStringLiteral("\r\n") + core::NoteBinding::conflictSeparator() + QStringLiteral("\r\n");
        QTest::newRow("nobody else wrote") << "NULL" << "" << "type Mine" << "Mine" << "";
        QTest::newRow("typed over a note saved elsewhere")
            << "NULL" << "'Theirs'" << "type Mine" << QStringLiteral("Theirs") + sep + QStringLiteral("Mine")
            << "joined";
        QTest::newRow("typed on a note changed elsewhere")
            << "'Old'" << "'Old, theirs'" << "type , mine"
            << QStringLiteral("Old, theirs") + sep + QStringLiteral("Old, mine") << "joined";
        QTest::newRow("the empty-note rule's blank") << "NULL" << "'Theirs'" << "rule" << "Theirs" << "";
        QTest::newRow("the blank over an empty text") << "NULL" << "''" << "rule" << " " << "";
        QTest::newRow("the same text typed") << "NULL" << "'Same'" << "type Same" << "Same" << "";
        QTest::newRow("a note cleared here") << "'Old'" << "'Theirs'" << "clear" << "Theirs" << "joined";
        QTest::newRow("a note cleared there") << "'Old'" << "NULL" << "type , mine" << "Old, mine" << "";
        QTest::newRow("an empty text there stands for none") << "NULL" << "''" << "type Mine" << "Mine" << "";
        QTest::newRow("a number in the file") << "42" << "" << "type !" << "42!" << "";
        QTest::newRow("bytes in the file") << "CAST('Bytes' AS BLOB)" << "" << "type !" << "Bytes!" << "";
        QTest::newRow("bytes written there")
            << "NULL" << "CAST('Bytes' AS BLOB)" << "type Mine" << QStringLiteral("Bytes") + sep + QStringLiteral("Mine")
            << "joined";
        // A deletion made by one side is not undone by the other, which did not touch those lines.
        QTest::newRow("a line deleted there stays deleted")
            << "'a' || char(13, 10) || 'b'" << "'b'" << "type !" << "b!" << "joined";
        QTest::newRow("a note cleared here, a line added there")
            << "'Old'" << "'Old' || char(13, 10) || 'New'" << "clear" << "New" << "joined";
    }
    void aWriteReplacesOnlyTheNoteItWasShown()
    {
        QFETCH(QString, before);
        QFETCH(QString, theirs);
        QFETCH(QString, action);
        QFETCH(QString, stored);
        QFETCH(QString, told);
        makeFixtureBook(m_path, simpleRows(6));
        auto otherProgram = [this](const QString& note) {
            sqlite3* other = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(m_path).constData(), &other), SQLITE_OK);
            const QByteArray sql = "UPDATE tblMain SET note = " + note.toUtf8() + " WHERE ID = 1";
            QCOMPARE(sqlite3_exec(other, sql.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(other);
        };
        otherProgram(before);
        m_session = std::make_unique<core::ReadingSession>();
        m_pane.binding = &m_session->notes();
        m_pane.value.clear();
        m_session->notes().setPane(&m_pane);
        connect(m_session.get(), &core::ReadingSession::notice, this, [this](const core::Notice& n) { m_notices << n; });
        QStringList joined;
        connect(&m_session->notes(), &core::NoteBinding::joined, this, [&joined](const QString& s, int) { joined << s; });
        QString error;
        QVERIFY2(m_session->openBook(m_path, &error) && m_session->openRecordSet(&error), qPrintable(error));
        QCOMPARE(currentId(), 1);

        if (!theirs.isEmpty())
            otherProgram(theirs);
        if (action.startsWith(QLatin1String("type ")))
            m_pane.type(action.mid(5));
        else if (action == QLatin1String("rule"))
            m_session->notes().applyEmptyNoteRule();
        else
            m_pane.setText(QString());
        QVERIFY(m_session->notes().writePending());

        QCOMPARE(storedNote(1).toString(), stored);
        QCOMPARE(m_pane.value, stored);
        QCOMPARE(m_session->notes().loadedText(), stored);
        QVERIFY(!m_session->notes().changed());
        QCOMPARE(noticeTexts(), QStringList());
        if (told.isEmpty()) {
            QCOMPARE(joined, QStringList());
        } else {
            QCOMPARE(joined.size(), 1);
            QVERIFY2(joined[0].startsWith(QStringLiteral("The note of section 1 was joined with changes another copy")),
                     qPrintable(joined[0]));
        }
        // Nothing else changed, and the next write goes over what the pane shows now.
        for (int id = 2; id <= 6; ++id)
            QVERIFY(storedNote(id).isNull());
        m_pane.type(QStringLiteral(" again"));
        QVERIFY(m_session->notes().writePending());
        QCOMPARE(storedNote(1).toString(), stored + QStringLiteral(" again"));
        QVERIFY(m_notices.isEmpty());
        QCOMPARE(joined.size(), told.isEmpty() ? 0 : 1);
    }

    void theEmptyNoteRule_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("changed");
        QTest::newRow("empty") << QString() << QStringLiteral(" ") << true;
        QTest::newRow("text") << QStringLiteral("An old note.") << QStringLiteral("An old note.") << false;
        QTest::newRow("one blank") << QStringLiteral(" ") << QStringLiteral(" ") << false;
    }
    void theEmptyNoteRule()
    {
        QFETCH(QString, pane);
        QFETCH(QString, after);
        QFETCH(bool, changed);
        QList<FixtureRow> rows = simpleRows(6);
        rows[0].note = pane.isEmpty() ? QVariant() : QVariant(pane);
        QVERIFY(open(rows));
        QCOMPARE(m_pane.value, pane);
        m_session->notes().applyEmptyNoteRule();
        QCOMPARE(m_pane.value, after);
        QCOMPARE(m_session->notes().changed(), changed);
        records().MoveNext();
        QCOMPARE(storedNote(1).toString(), after);
    }

    void whileTypingTheTimerWrites()
    {
        QVERIFY(open(rowsWithNotes()));
        QTimer* timer = m_session->notes().writeTimer();
        QCOMPARE(timer->objectName(), QStringLiteral("tmrNoteWrite"));
        QCOMPARE(timer->interval(), 2000);
        QVERIFY(timer->isSingleShot());
        timer->setInterval(20);

        // A write due during a walk waits for the walk.
        m_pane.type(QStringLiteral("Typed"));
        QVERIFY(timer->isActive());
        m_session->flags().RecordWalkActive = true;
        QTest::qWait(100);
        QVERIFY(storedNote(1).isNull());
        QVERIFY(timer->isActive());
        m_session->flags().RecordWalkActive = false;
        QTRY_COMPARE(storedNote(1).toString(), QStringLiteral("Typed"));
        QVERIFY(!m_session->notes().changed());
        QCOMPARE(m_pane.value, QStringLiteral("Typed"));

        // The file refusing is told once while the reader types on; a move tells again.
        WriteLock lock(m_path);
        QVERIFY(lock.ok());
        m_pane.type(QStringLiteral(" on"));
        QTRY_COMPARE(m_notices.size(), 1);
        m_pane.type(QStringLiteral(" and on"));
        QTRY_VERIFY(!timer->isActive());
        QTest::qWait(50);
        QCOMPARE(m_notices.size(), 1);
        // A write while typing waits only a moment for the lock; a move waits the busy timeout.
        m_session->database()->setBusyTimeout(0);
        records().MoveNext();
        QCOMPARE(m_notices.size(), 2);
        lock.release();
        records().MoveNext();
        QCOMPARE(storedNote(1).toString(), QStringLiteral("Typed on and on"));
        QCOMPARE(m_notices.size(), 2);
    }
};

VELATHRA_TEST_MAIN(TestReadingSession)
#include "tst_reading_session.moc"
