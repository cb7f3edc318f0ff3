#pragma once
// The record set through which every tool reads the book and writes notes.
//
// The record set keeps the rowids of its rows in reading order and reads fields on demand, so a
// move costs a lookup, not a copy of the book. Every operation that can change the current row
// first calls the before-move handler (the note pane writes a changed note there) and afterwards
// the reposition handler, synchronously, before returning to its caller.

#include "core/book_database.h"
#include "core/condition.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace core {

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
    // Reads up to count more rows of the rest of the list; true once the list is whole. DbError
    // on failure, as completeRows.
    bool completeRowsStep(int count);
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

    // For the page jumps, which try one page after the other: the smallest of the pages first to
    // last that is the page of a row of the set, none when no row's page lies between them, so
    // that FindFirst with "page = " and that number lands where the first of those searches that
    // finds anything would. Told from the row list in memory; nothing at all (the outer optional)
    // where only the file can tell (the page field holds other than whole numbers, or another
    // program has written to the file since the rows were read), and the searches must ask it
    // one page at a time. Right after a search that the row list answered (which found the file
    // unchanged) the file is not asked again. DbError when the rest of the row list cannot be read.
    std::optional<std::optional<qint64>> firstPageHeld(qint64 first, qint64 last);

    // The rows of the set from position `from` up to (not including) `to`, in set order, each
    // with the UTF-8 bytes of its body and note as the searches' conditions read them (none for a
    // null field), valid while the statement runs: onRow must not use the record set. A row that
    // the record source's condition no longer holds for (the file changed since the last Refresh)
    // is left out, as the searches leave it out. So a row given here that a criterion holds for
    // is a row that FindNext steps to. DbError when the file cannot be read.
    struct RowTexts {
        qint64 rowid = -1;
        std::optional<std::string_view> texts[2];
    };
    void forEachRow(int from, int to, const std::function<void(const RowTexts&)>& onRow);

    // BOF and EOF of the record set (EOF is a C macro, hence the names).
    bool isBOF() const { return m_pos < 0 || m_rows.empty(); }
    bool isEOF() const { return m_pos >= rowsUpTo(m_pos) || m_rows.empty(); }
    // NoMatch tells whether the last search found nothing; only searches change it.
    bool NoMatch() const { return m_noMatch; }
    // True while the reposition that follows a search runs (and until the next operation).
    bool followsSearch() const { return m_followsSearch; }
    bool hasCurrent() const { return !isBOF() && !isEOF(); }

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

    // What the row's note held when replaceNote looked at it, and whether it was replaced.
    struct NoteReplacement {
        bool replaced = false;
        QString stored;  // the note as field() reads it: empty for no value; the new note when replaced
    };
    // Writes a note into the row with this rowid only if the row still holds the expected note, as
    // field() would read it (so an empty expected note stands for no value as well): the
    // comparison and the write are one transaction, which no other program can enter between
    // them. Committed durably. The write waits busyTimeoutMs for another program's lock, or the
    // connection's own busy timeout when none is given. DbError on failure.
    NoteReplacement replaceNote(qint64 rowid, const QString& note, const QString& expected,
                                std::optional<int> busyTimeoutMs = std::nullopt);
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
    // Reads the rest of the list, or up to limit rows of it.
    void readRest(int limit = -1) const;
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

}  // namespace core
