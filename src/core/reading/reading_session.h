#pragma once
// The reading session: the book the reading window shows, its record set (the one place where the
// reading position lives) and the state that every tool of the window shares, without any window.
//
// Every change of the current row runs the record-movement handler here, synchronously, inside
// the operation that moved the row: it reports a failed search, returns to the whole book when a
// query found nothing, and composes the page. The session shows nothing itself; it tells the
// windows what to show through its signals, which are meant for direct connections, so that a
// message raised inside a search is shown before the search returns.

#include "core/book_location.h"
#include "core/notice.h"
#include "core/reading/reading_history.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

namespace core {

class BookDatabase;
class NoteBinding;
class RecordSet;

// The state flags of the reading window, all false at start.
struct SessionFlags {
    // A walk through the record set is in progress (a page composition, the headers index): no
    // page is composed for its moves.
    bool RecordWalkActive = false;
    // A selection the program makes in the section list must not jump.
    bool ListsUpdating = false;
    // A page jump is probing pages: a search that finds nothing is not reported.
    bool PageJumpActive = false;
    // A query result, not the whole book, is the record set.
    bool QueryActive = false;
    // The last search of a page jump positioned the record set.
    bool RecordFound = false;
};

// A composed page as the window shows it.
struct PageView {
    QString text;     // cut with the warning when too long; CR LF line breaks
    QString caption;  // the window caption
};

enum class FindDirection { Next, Previous, First, Last };
enum class FindResult { Found, NoMatch, Failed };

// What came of opening the book the search list found.
struct BookOpening {
    bool ok = false;
    QString failedFile;  // when !ok: the file the refusal names
    QString error;       // when !ok: why
    // When ok: what the reader is to be told now that the book is open (a book converted from the
    // Access format, or the installed book opened because no copy of it could be made).
    std::optional<Notice> notice;
};

// The lines of the headers index and the IDs of their sections.
struct HeadersList {
    QStringList lines;
    QList<qint16> ids;
    QString title;       // empty: the window keeps its own
    bool failed = false; // the walk failed: the lines so far stay, the whole book is back
};

class ReadingSession : public QObject {
    Q_OBJECT
public:
    explicit ReadingSession(QObject* parent = nullptr);
    ~ReadingSession() override;

    // --- the book --------------------------------------------------------------------------
    // Opens the book file. False with the engine's description of the failure.
    bool openBook(const QString& path, QString* error);
    // Opens the book the search list found, as the program does at start-up: a book in the
    // Access format is converted and the installed book copied for this reader first (see
    // core/book_location.h), under the busy pointer, and the book so placed is opened.
    BookOpening openFoundBook(const FoundBook& found);
    // What a conversion of an Access book at openFoundBook tells the window, which keeps
    // answering meanwhile.
    void setConversionWatch(ConversionWatch watch) { m_conversionWatch = std::move(watch); }
    const QString& databaseName() const { return m_databaseName; }
    BookDatabase* database() const { return m_database.get(); }
    // Opens the record set on the whole book; the first page is composed. False with the
    // description of the failure (and without one when no book is open).
    bool openRecordSet(QString* error);
    bool hasRecords() const { return m_records != nullptr; }
    RecordSet& records() { return *m_records; }

    // What the first page does not wait for: the check of the whole book file and the rest of
    // the record set's row list. The window runs it once the first page is on the screen. The
    // check, when it has not run yet, is started in a thread of its own and its outcome taken by
    // the event loop as soon as it has come (bookRefused signalled then on a damaged file), the
    // rest of the list read after it, in steps between which the event loop runs. False when the
    // book has been refused already.
    bool completeOpening();
    // The check of the whole book file, run now if it has not run yet. Nothing is written into the
    // book before it has passed: every note write, and the end of the program (which saves the
    // settings), asks for it first. On a damaged file bookRefused is signalled, once, and false
    // is returned from then on. True without a book.
    bool ensureBookChecked();

    SessionFlags& flags() { return m_flags; }
    const SessionFlags& flags() const { return m_flags; }
    NoteBinding& notes() { return *m_notes; }
    // The writings of the last Feast selection, in list order: they outlive the wizard that
    // composed them, for the whole run, until the next selection replaces them.
    QStringList& feastWritings() { return m_feastWritings; }

    // Runs a record-set operation as a tool does; a failure is told with its description under the
    // application title. False when it failed.
    bool run(const std::function<void()>& operation);

    // --- the page --------------------------------------------------------------------------
    // Composes the page that starts with the current section (unless a walk is in progress) and
    // hands it to pageComposed.
    void composePage();

    // --- query mode ------------------------------------------------------------------------
    // A query run: the record set becomes the sections the SQL text of the query dialog selects
    // and QueryActive is set, the first query text becomes the find text, the count is told (when
    // countWanted) over the last page of the result, and the result is read from its first
    // section. An empty result says so and leaves the whole book, QueryActive clear. False with the
    // description when the run failed: the record set keeps the rows it had, QueryActive stays.
    bool applyQuery(const QString& sql, const QString& findText, bool countWanted, QString* error);
    // "&UnQuery": the whole book from its first section, query or not.
    void undoQuery();

    // --- jumps -----------------------------------------------------------------------------
    // The page scroll bar: the first section on the printed page, or on the nearest of the ten
    // pages after it that has one; nothing is told of the pages tried, a failure of the record
    // set is passed over. Refused, with a notice, while a query is in effect.
    void jumpToScrollPage(int page);
    // The page dialog: the same probing, in a query result too; a failure ends it and is told.
    void goToPage(int page);
    // The section list: the section numbered roman. Nothing while ListsUpdating; refused, with a
    // notice, during a query.
    void jumpToSection(const QString& roman);
    // The section with this ID (the headers index).
    void goToSection(qint64 id);
    // A bookmark's menu item: the section its identifier names; nothing when it names none.
    void jumpToBookmark(const QString& bookMarkID);

    // --- searches --------------------------------------------------------------------------
    // The book part of find: the section whose body holds the find text ("*", "?", "#" and
    // brackets keep their pattern meanings), searched from the current section. On no match the
    // position before the search comes back and the reader is told; a failure is told too.
    FindResult findInBody(FindDirection direction, const QString& findText);
    // The book part of the note search, over the notes. On no match the reader is told, then the
    // position comes back; a failure ends the search untold.
    FindResult findInNotes(FindDirection direction, const QString& text);

    // The headers index's walk: a line for each section from the current one (from the first of
    // a query result) on, at most 500, the position kept. A failure gives the whole book back from
    // its start.
    HeadersList walkHeaders();

    // --- Back and Forward ------------------------------------------------------------------
    // Every change of the section at the top of the page records the section left, except a change
    // made by Back or Forward themselves; a query, UnQuery and a failed headers walk start a new
    // history, since the old one belongs to another record set.
    enum class DataStep { First, Previous, Next, Last };
    // A button of the data control: one section on or back (never out of the record set), or to
    // either end. A run of Next and Previous steps is one entry of the history; First and Last
    // are jumps.
    void stepDataControl(DataStep step);
    bool canGoBack() const { return m_history.canGoBack(); }
    bool canGoForward() const { return m_history.canGoForward(); }
    // The page that begins with the section left by the last change (that Back undid), with the
    // sections per page of now.
    void goBack();
    void goForward();

signals:
    void notice(const core::Notice& notice);
    // The busy pointer, on while the page is composed.
    void busyChanged(bool busy);
    // The page could not be composed (the failure goes on to the caller): the page shown so far
    // goes, so that it is not taken for the page of the new position.
    void pageFailed();
    void pageComposed(const core::PageView& page);
    // A query run puts its first text into the find box.
    void findTextSet(const QString& text);
    // A query run that found nothing shows the reading window and paints it before the page of
    // the whole book is composed again.
    void showWanted();
    // Back or Forward may have become possible or impossible.
    void historyChanged();
    // The check of the whole file found the book damaged: the reader is to be told, as when a
    // book cannot be opened, and the program is to end without writing anything.
    void bookRefused(const QString& file, const QString& reason);

private:
    // The rows of the list read in one step of completeRows.
    static constexpr int kRowsPerStep = 4096;
    void completeRows();
    class Busy;
    class PageJump;
    // The widening of a jump to a page without a section: the page after it that firstPageHeld
    // told (none: nothing more is searched), or, where it could not tell, the ten pages after it
    // one at a time until one is found.
    void widenJump(int page, const std::optional<std::optional<qint64>>& held, const std::function<void(int)>& find);
    // The record-movement handler.
    void afterMove();
    void find(FindDirection direction, const QString& criterion);
    // The page composed begins with the current section: a change of the top is recorded.
    void noteTopSection();
    void startHistory();
    void revisit(const QVariant& target);

    QString m_databaseName;
    ConversionWatch m_conversionWatch;
    std::unique_ptr<BookDatabase> m_database;
    std::unique_ptr<RecordSet> m_records;
    SessionFlags m_flags;
    NoteBinding* m_notes;
    ReadingHistory m_history;
    QStringList m_feastWritings;
    qint64 m_shownTop = -1;    // the rowid of the section at the top of the page shown
    bool m_stepping = false;   // a Next or Previous of the data control is moving
    bool m_revisiting = false; // Back or Forward is moving
    bool m_refused = false;    // the check of the whole file refused the book
};

}  // namespace core
