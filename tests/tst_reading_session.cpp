// The reading session without a window: the note binding over a stand-in pane (written into its
// own section at a move, a refused write kept and retried, the empty-note rule, the write while
// typing).

#include "core/book_database.h"
#include "core/globals.h"
#include "core/note_binding.h"
#include "core/reading_session.h"
#include "test_support.h"

#include <QTimer>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

using namespace testing;

namespace {

// The note pane as the window's note box behaves: every change of its text reaches the binding.
class StandInPane : public app::NotePane {
public:
    // Has to be set before the first setText(), which uses it without a check. Each new session
    // has its own binding, so the pointer is renewed whenever a session is made.
    app::NoteBinding* binding = nullptr;
    QString value;

    QString text() const override { return value; }
    // The binding itself calls this to show a loaded note, so paneEdited() also comes back during
    // a load. The tests expect changed() to be false afterwards: the binding must tell its own
    // loading from typing.
    void setText(const QString& text) override
    {
        value = text;
        binding->paneEdited();
    }
    // Appends at the end and goes through setText(), so the binding learns of it as of any edit.
    void type(const QString& text) { setText(value + text); }
};

// Another program that reserves the book for writing while it lives.
class WriteLock {
public:
    // BEGIN IMMEDIATE takes SQLite's write reservation at once, without waiting for a first
    // change. Other connections can then still read the book, but their writes are refused as
    // locked.
    explicit WriteLock(const QString& path)
    {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        // False if the book could not be opened or somebody else is writing; tests check ok()
        // first, as without the lock no write would be refused.
        m_ok = sqlite3_exec(m_db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~WriteLock() { release(); }
    bool ok() const { return m_ok; }
    // May be called early to let the next write through. The pointer is set to null so that the
    // destructor does not close the connection a second time.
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
    std::unique_ptr<app::ReadingSession> m_session;
    StandInPane m_pane;
    QList<app::Notice> m_notices;

    bool open(const QList<FixtureRow>& rows)
    {
        makeFixtureBook(m_path, rows);
        m_session = std::make_unique<app::ReadingSession>();
        m_pane.binding = &m_session->notes();
        m_pane.value.clear();
        m_session->notes().setPane(&m_pane);
        connect(m_session.get(), &app::ReadingSession::notice, this, [this](const app::Notice& n) { m_notices << n; });
        QString error;
        if (!m_session->openBook(m_path, &error) || !m_session->openRecordSet(&error)) {
            qWarning("%s", qPrintable(error));
            return false;
        }
        // A refused write fails at once rather than after the whole busy timeout.
        m_session->database()->setBusyTimeout(0);
        return true;
    }
    app::RecordSet& records() { return m_session->records(); }
    int currentId() { return records().field(QStringLiteral("ID")).toInt(); }
    QVariant storedNote(int id) const { return readField(m_path, id, QStringLiteral("note")); }
    QStringList noticeTexts() const
    {
        QStringList texts;
        for (const app::Notice& n : m_notices)
            texts << n.text;
        return texts;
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
        app::resetGlobals();
        m_path = TestEnvironment::instance().root() + QStringLiteral("/session.mdb");
        m_notices.clear();
    }
    void cleanup() { m_session.reset(); }

    // --- the note binding ------------------------------------------------------------------

    void aNoteGoesIntoItsOwnSection_data()
    {
        QTest::addColumn<QString>("move");
        QTest::newRow("next section") << QStringLiteral("next");
        QTest::newRow("a search") << QStringLiteral("search");
        QTest::newRow("a new record source") << QStringLiteral("refresh");
        QTest::newRow("the end of the program") << QStringLiteral("end");
    }
    // Typing only marks the note as changed. The next move, of whatever kind, writes it into the
    // section it was typed for, before the pane takes the note of the section arrived at.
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

        // Section 3 is no longer current after the first three kinds of move, so the binding must
        // have remembered the row.
        QCOMPARE(storedNote(3).toString(), QStringLiteral("About three"));
        QVERIFY(!m_session->notes().changed());
        // Section 4 is where "next" arrives and section 1 where the refresh does; neither may
        // receive the text.
        QVERIFY(storedNote(4).isNull());
        QVERIFY(storedNote(1).isNull());
        // What the pane shows afterwards: nothing for sections 4 and 1, the old note of section 5
        // after the search, and the typed text if the position did not change.
        const QHash<QString, QString> shown = {{"next", QString()},
                                               {"search", QStringLiteral("An old note.")},
                                               {"refresh", QString()},
                                               {"end", QStringLiteral("About three")}};
        QCOMPARE(m_pane.value, shown.value(move));
        // After a load or a write, the text the binding compares with is the one in the pane.
        QCOMPARE(m_session->notes().loadedText(), shown.value(move));
        QVERIFY(m_notices.isEmpty());
    }

    void anUnchangedNoteIsNotWritten()
    {
        QVERIFY(open(rowsWithNotes()));
        records().FindFirst(QStringLiteral("ID = 5"));
        QCOMPARE(m_pane.value, QStringLiteral("An old note."));
        // Loading a note into the pane is not an edit, so the move below has nothing to write.
        QVERIFY(!m_session->notes().changed());
        // Another program changes the note meanwhile; the move leaves its change alone.
        sqlite3* other = nullptr;
        QCOMPARE(sqlite3_open(QFile::encodeName(m_path).constData(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "UPDATE tblMain SET note = 'theirs' WHERE ID = 5", nullptr, nullptr, nullptr),
                 SQLITE_OK);
        // The other program's change is complete before the move; a write of the old text would
        // undo it.
        sqlite3_close(other);
        records().MoveNext();
        QCOMPARE(storedNote(5).toString(), QStringLiteral("theirs"));
    }

    // A refused write loses nothing: the move goes through, the pane keeps the text, and the
    // binding goes on aiming at the old section until the file accepts it.
    void aRefusedWriteIsKeptAndRetried()
    {
        QVERIFY(open(rowsWithNotes()));
        // Taken after open(), so the session is already reading and only its writes are refused.
        WriteLock lock(m_path);
        QVERIFY(lock.ok());
        m_pane.type(QStringLiteral("Words worth keeping"));
        records().MoveNext();
        // Told once for the move, although the composition's walk moves three times more.
        QCOMPARE(m_notices.size(), 1);
        QVERIFY2(m_notices[0].text.startsWith(QStringLiteral("Your note could not be saved.") + app::kCrLf + app::kCrLf),
                 qPrintable(m_notices[0].text));
        // The reason given by SQLite is passed on to the reader.
        QVERIFY2(m_notices[0].text.contains(QStringLiteral("locked")), qPrintable(m_notices[0].text));
        QCOMPARE(m_notices[0].title, QStringLiteral("Velathra"));
        QCOMPARE(m_notices[0].icon, app::NoticeIcon::Exclamation);
        // The position moved on; the note stays in the pane, still section 1's.
        QCOMPARE(currentId(), 2);
        QCOMPARE(m_pane.value, QStringLiteral("Words worth keeping"));
        QVERIFY(m_session->notes().changed());
        // The binding's row and the current section are now apart, 1 against 2. Writing to the
        // current section instead would put the note into the wrong one.
        QCOMPARE(m_session->notes().rowId(), 1);
        QVERIFY(storedNote(1).isNull());

        // Tried again, and told again, at the next move.
        m_pane.type(QStringLiteral(", and more"));
        // Typing in between adds to the note of section 1, although the page shows another
        // section.
        records().MoveNext();
        QCOMPARE(m_notices.size(), 2);
        QCOMPARE(m_pane.value, QStringLiteral("Words worth keeping, and more"));

        // Once the file can be written, the next move writes the note into section 1.
        lock.release();
        records().MoveNext();
        // A write that succeeds after refusals is silent.
        QCOMPARE(m_notices.size(), 2);
        QCOMPARE(storedNote(1).toString(), QStringLiteral("Words worth keeping, and more"));
        // Section 4 is current after the third move, but the text belongs to section 1.
        QVERIFY(storedNote(4).isNull());
        QCOMPARE(currentId(), 4);
        QCOMPARE(m_pane.value, QString());  // now the current section's own note
        QVERIFY(!m_session->notes().changed());
    }

    void theEmptyNoteRule_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("changed");
        // The blank counts as a change, so it is written at the next move like typed text.
        QTest::newRow("empty") << QString() << QStringLiteral(" ") << true;
        QTest::newRow("text") << QStringLiteral("An old note.") << QStringLiteral("An old note.") << false;
        // A blank already there is kept as it is and no second one is added.
        QTest::newRow("one blank") << QStringLiteral(" ") << QStringLiteral(" ") << false;
    }
    void theEmptyNoteRule()
    {
        QFETCH(QString, pane);
        QFETCH(QString, after);
        QFETCH(bool, changed);
        QList<FixtureRow> rows = simpleRows(6);
        // An empty pane is prepared as a null note, the state of a section never written to.
        rows[0].note = pane.isEmpty() ? QVariant() : QVariant(pane);
        QVERIFY(open(rows));
        QCOMPARE(m_pane.value, pane);
        // The rule changes the pane only; the file follows with the move below.
        m_session->notes().applyEmptyNoteRule();
        QCOMPARE(m_pane.value, after);
        QCOMPARE(m_session->notes().changed(), changed);
        records().MoveNext();
        QCOMPARE(storedNote(1).toString(), after);
    }

    // Follows the timer through three stages: a write put off by a walk, a write that succeeds,
    // and a write refused while the reader goes on typing.
    void whileTypingTheTimerWrites()
    {
        QVERIFY(open(rowsWithNotes()));
        QTimer* timer = m_session->notes().writeTimer();
        QCOMPARE(timer->objectName(), QStringLiteral("tmrNoteWrite"));
        QCOMPARE(timer->interval(), 2000);
        QVERIFY(timer->isSingleShot());
        // Shortened only after the real delay of two seconds has been checked, so that the test
        // need not wait that long.
        timer->setInterval(20);

        // A write due during a walk waits for the walk.
        m_pane.type(QStringLiteral("Typed"));
        QVERIFY(timer->isActive());
        // Set by hand to stand for a walk in progress; the real ones are over before a test could
        // look.
        m_session->flags().RecordWalkActive = true;
        QTest::qWait(100);
        QVERIFY(storedNote(1).isNull());
        // The time has run out several times by now. A timer that is still active shows that the
        // write was put off and not dropped.
        QVERIFY(timer->isActive());
        m_session->flags().RecordWalkActive = false;
        QTRY_COMPARE(storedNote(1).toString(), QStringLiteral("Typed"));
        // A write by the timer completes the note without any move and leaves the pane as it is.
        QVERIFY(!m_session->notes().changed());
        QCOMPARE(m_pane.value, QStringLiteral("Typed"));

        // The file refusing is told once while the reader types on; a move tells again.
        WriteLock lock(m_path);
        // Taken after the first write, so the file still holds "Typed" while the next texts are
        // refused.
        QVERIFY(lock.ok());
        m_pane.type(QStringLiteral(" on"));
        QTRY_COMPARE(m_notices.size(), 1);
        m_pane.type(QStringLiteral(" and on"));
        // A refused write does not start the timer again by itself; the next typing or the next
        // move does the retrying.
        QTRY_VERIFY(!timer->isActive());
        QTest::qWait(50);
        // The second refusal stays silent: the reader has been told and would otherwise be
        // interrupted again and again while typing.
        QCOMPARE(m_notices.size(), 1);
        // A write while typing waits only a moment for the lock; a move waits the busy timeout.
        m_session->database()->setBusyTimeout(0);
        // The move goes to section 2, but the refused text still belongs to section 1.
        records().MoveNext();
        QCOMPARE(m_notices.size(), 2);
        lock.release();
        // Written while the position goes from 2 to 3, with what was typed in three pieces
        // arriving as one text.
        records().MoveNext();
        QCOMPARE(storedNote(1).toString(), QStringLiteral("Typed on and on"));
        QCOMPARE(m_notices.size(), 2);
    }
};

VELATHRA_TEST_MAIN(TestReadingSession)
#include "tst_reading_session.moc"
