#pragma once
// The book database: the file that holds tblMain, the search list that finds it, and the record
// set through which every tool reads the book and writes notes.
//
// The record set keeps the rowids of its rows in reading order and reads fields on demand, so a
// move costs a lookup, not a copy of the book. Every operation that can change the current row
// first calls the before-move handler (the note pane writes a changed note there) and afterwards
// the reposition handler, synchronously, before returning to its caller.

#include "core/condition.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;

namespace app {


// A failure of the database engine; what() is its description.
class DbError : public std::runtime_error {
public:
    explicit DbError(const std::string& what, int code = 0) : std::runtime_error(what), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

// One open book database file.
class BookDatabase {
public:
    ~BookDatabase();
    BookDatabase(const BookDatabase&) = delete;
    BookDatabase& operator=(const BookDatabase&) = delete;

    // Opens an existing book file for reading and writing (read only when the file cannot be
    // written) with SQLite's defences for untrusted files, and checks that it is an SQLite file
    // whose tblMain is a table without triggers, with its five fields and at least one row,
    // numbered from 0 up. These checks read a few pages; the check of the whole file is
    // checkWhole's. Nothing in the file is changed. On failure returns null and sets error.
    static std::unique_ptr<BookDatabase> open(const QString& path, QString* error);

    // The check of the whole file (PRAGMA quick_check, and the file's size against the size its
    // header gives), which reads every page and so is left out of open: the reader's first page
    // does not wait for it. It must pass before anything is written into the file. Runs once;
    // later calls give the same answer. False with the reason when the file is damaged.
    bool checkWhole(QString* error = nullptr);
    enum class WholeCheck { NotYet, Passed, Failed };
    WholeCheck wholeCheck() const { return m_check; }
    // Starts that check in a thread of its own, on a read-only connection of its own, so that the
    // windows answer while it reads the file; checkWhole then waits for it and gives its outcome.
    // Nothing when the check has run or runs. wholeCheckCame tells whether checkWhole would
    // answer without waiting.
    void startWholeCheck();
    bool wholeCheckCame() const;

    sqlite3* handle() const { return m_db; }
    // How long a write waits for another program's lock before it fails.
    void setBusyTimeout(int milliseconds);
    static constexpr int kBusyTimeout = 2000;
    const QString& path() const { return m_path; }

    // A row whose note holds more than blanks, tabs and line breaks, as the file holds it.
    struct NotedRow {
        qint64 rowid = 0;
        QVariant id;
        QVariant roman;
        QVariant page;
        QString note;
    };
    // Every such row, in reading order, through one statement; the notes of nothing but those
    // characters never leave the file.
    std::vector<NotedRow> notedRows() const;
    // The body of each row (empty for one that holds none or is no longer in the file).
    std::vector<QString> bodies(const std::vector<qint64>& rowids) const;

    // What the book's function book_condition evaluates while one of the record set's searches
    // runs on this connection (core/book_database.cpp).
    struct ConditionSlot;
    ConditionSlot& conditionSlot() const { return *m_slot; }

    // Ends a statement that runs far longer than any honest statement on this file can.
    struct RunawayGuard;

private:
    BookDatabase(sqlite3* db, QString path, std::unique_ptr<ConditionSlot> slot, std::unique_ptr<RunawayGuard> guard);
    sqlite3* m_db;
    QString m_path;
    std::unique_ptr<ConditionSlot> m_slot;
    std::unique_ptr<RunawayGuard> m_guard;
    WholeCheck m_check = WholeCheck::NotYet;
    QString m_checkError;
    std::future<QString> m_checkRunning;  // the check started in its own thread, until taken
};

class RecordSet {
public:
    using Handler = std::function<void()>;

    explicit RecordSet(BookDatabase& db);
    ~RecordSet();

    BookDatabase& database() const { return m_db; }

    // The record source: "tblMain" or "SELECT * FROM tblMain WHERE <condition>".
    void setRecordSource(const QString& source) { m_source = source; }
    const QString& recordSource() const { return m_source; }
    bool isWholeBook() const;

    // Reopens the record set from its record source; the first row becomes current. On a failure
    // (a source the dialect or the engine rejects) the earlier rows stay and DbError is thrown.
    // On the whole book only the first rows are read (kFirstRows, more than any page holds); the
    // rest of the list is read by completeRows, or as soon as anything needs it (the count, the
    // last row, a search, a bookmark beyond them, a walk past them). The rest are the rows up to
    // the last one the table held at the Refresh, as if they had been read then.
    void Refresh();
    static constexpr int kFirstRows = 64;
    // Reads the rest of the row list now, if it is not read yet. DbError on failure (the list
    // then stays as it was, and is read again the next time it is needed).
    void completeRows();
    bool rowsComplete() const { return m_complete; }

    void MoveFirst();
    void MoveLast();
    void MoveNext();
    void MovePrevious();

    // Criteria in the book's dialect; CriteriaError or DbError for a criterion that fails.
    void FindFirst(const QString& criteria);
    void FindLast(const QString& criteria);
    void FindNext(const QString& criteria);
    void FindPrevious(const QString& criteria);

    // BOF and EOF of the record set (EOF is a C macro, hence the names).
    bool isBOF() const { return m_pos < 0 || m_rows.empty(); }
    bool isEOF() const { return m_pos >= rowsUpTo(m_pos) || m_rows.empty(); }
    // NoMatch tells whether the last search found nothing; only searches change it.
    bool NoMatch() const { return m_noMatch; }
    // True while the reposition that follows a search runs (and until the next operation).
    bool followsSearch() const { return m_followsSearch; }
    bool hasCurrent() const { return !isBOF() && !isEOF(); }
    bool isOpen() const { return m_open; }

    // An opaque token for the current row (its rowid); setting it makes that row current again.
    QVariant Bookmark() const;
    void setBookmark(const QVariant& bookmark);

    int RecordCount() const { return rowsUpTo(std::numeric_limits<int>::max()); }
    // Position of the current row, 0-based (for tests and the data control).
    int position() const { return m_pos; }

    // A field of the current row by name, letter case ignored; null when empty. DbError when
    // there is no current row or no such field.
    QVariant field(const QString& name) const;

    // For a list of the sections' opening words (the headers index): the ID, the page and the
    // opening of the body of the rows of the set from position `from` on, at most `count`, in set
    // order, read without the rest of the rows. An opening is a text whose blanks trimmed and first
    // `chars` characters are those of the whole body, as field("body") gives it; where that cannot
    // be told from the opening (a body that is not text, or blanks where the opening ends), there
    // is none, and the body must be read whole. A row no longer in the file is left out. DbError on
    // failure.
    struct Opening {
        qint64 rowid = -1;
        QVariant id;
        QVariant page;
        std::optional<QVariant> body;
    };
    std::vector<Opening> openings(int from, int count, int chars) const;
    // The rowid of the current row (-1 without one).
    qint64 currentRowId() const;
    // The first length characters of the current row's body (all of it when it is shorter), null
    // and empty alike. Up to kBodyKept characters they come from the row as it was read: a body of
    // millions of characters is not made into a text whole for a page that shows its beginning.
    QString bodyStart(qsizetype length) const;
    static constexpr qsizetype kBodyKept = 32768;

    // Writes a note into the row with this rowid and commits it durably, whatever the row held.
    // DbError on failure.
    void writeNote(qint64 rowid, const QString& note);

    // What the row's note held when replaceNote looked at it, and whether it was replaced.
    struct NoteReplacement {
        bool replaced = false;
        QString stored;  // the note as field() reads it: empty for no value; the new note when replaced
    };
    // Writes a note into the row with this rowid only if the row still holds the expected note, as
    // field() would read it (so an empty expected note stands for no value as well): the
    // comparison and the write are one transaction, which no other program can enter between
    // them. Committed durably. DbError on failure.
    NoteReplacement replaceNote(qint64 rowid, const QString& note, const QString& expected);
    // The note the row holds in the file now, read afresh (empty for no value). DbError on failure.
    QString storedNote(qint64 rowid);
    // Changes whenever another connection has committed a change to the file.
    qint64 dataVersion();

    // Called before every operation that may change the current row, and after it.
    void setBeforeMoveHandler(Handler h) { m_beforeMove = std::move(h); }
    void setRepositionHandler(Handler h) { m_reposition = std::move(h); }

    // The flag that tells whether a walk through the set is in progress, kept by the owner (null:
    // never). During a walk the rows ahead are read together; the owner sets the flag before the
    // walk's first move and clears it after its last.
    void setWalkFlag(const bool* walking) { m_walking = walking; }

private:
    enum class Direction { Forward, Backward };
    void find(const QString& criteria, qint64 fromRowId, Direction dir, bool fromEnd);
    // The quicker ways of find; false when the criterion is not of their kind.
    bool findByKey(const Condition& condition, Direction dir, bool fromEnd, std::optional<qint64>& found);
    bool findByText(const Condition& condition, qint64 fromRowId, Direction dir, bool fromEnd,
                    std::optional<qint64>& found);
    void moveTo(int pos);
    // The number of rows known, the rest of the list read first when pos lies beyond those read
    // so far. A failure to read them is passed over here (the list stays as it is): the
    // operations that need the whole list call completeRows themselves and report it.
    int rowsUpTo(int pos) const;
    void readRest() const;
    void loadCurrent() const;
    void beforeMove();
    void reposition();
    void noteWritten(qint64 rowid, const QString& note);
    bool walking() const { return m_walking && *m_walking; }
    // The current row's body read whole from the file, when the row keeps only its beginning.
    QVariant wholeBody() const;
    // One field of the row (a name of tblMain's, never the reader's text); DbError when the row
    // is gone.
    QVariant rowField(const char* field, qint64 rowid) const;

    BookDatabase& m_db;
    QString m_source = QStringLiteral("tblMain");
    mutable std::vector<qint64> m_rows;
    // Whether m_rows holds the whole list; if not, the rest are those after its last row up to
    // m_lastRowId.
    mutable bool m_complete = true;
    qint64 m_lastRowId = -1;
    Condition m_sourceCondition;  // the source's condition, empty for the table
    int m_pos = -1;
    bool m_noMatch = false;
    bool m_followsSearch = false;
    bool m_open = false;
    Handler m_beforeMove;
    Handler m_reposition;
    const bool* m_walking = nullptr;
    struct Fast;
    class KeptUse;
    std::unique_ptr<Fast> m_fast;

    struct CurrentRow {
        qint64 rowid = -1;
        QVariant values[5];  // ID, roman, page, body, note
        bool bodyCut = false;  // values[3] holds the body's first kBodyKept characters only
    };
    mutable CurrentRow m_current;
};

// The ten places where the book file is looked for, in order.
QStringList databaseCandidates();
// The first candidate that exists (FileExists), or nothing.
std::optional<QString> findDatabase();

// True when the file is a regular file (its links followed), whether it can be read or access is
// denied; false for a folder, a FIFO, a device, a missing file, a link that leads nowhere, a file
// in a missing folder or an invalid name. Nothing is opened.
bool FileExists(const QString& path);

}  // namespace app
