#pragma once
// The reading session: the book the reading window shows, its record set (the one place where the
// reading position lives) and the state that every tool of the window shares, without any window.
//
// Every change of the current row runs the record-movement handler here, synchronously, inside
// the operation that moved the row: it reports a failed search, returns to the whole book when a
// query found nothing, and composes the page. The session shows nothing itself; it tells the
// windows what to show through its signals, which are meant for direct connections, so that a
// message raised inside a search is shown before the search returns.

#include "core/notice.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

namespace app {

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

class ReadingSession : public QObject {
    Q_OBJECT
public:
    explicit ReadingSession(QObject* parent = nullptr);
    ~ReadingSession() override;

    // --- the book --------------------------------------------------------------------------
    // Opens the book file. False with the engine's description of the failure.
    bool openBook(const QString& path, QString* error);
    const QString& databaseName() const { return m_databaseName; }
    BookDatabase* database() const { return m_database.get(); }
    // Opens the record set on the whole book; the first page is composed. False with the
    // description of the failure (and without one when no book is open).
    bool openRecordSet(QString* error);
    bool hasRecords() const { return m_records != nullptr; }
    RecordSet& records() { return *m_records; }

    SessionFlags& flags() { return m_flags; }
    const SessionFlags& flags() const { return m_flags; }
    NoteBinding& notes() { return *m_notes; }

    // Runs a record-set operation as a tool does; a failure is told with its description under the
    // application title. False when it failed.
    bool run(const std::function<void()>& operation);

    // --- the page --------------------------------------------------------------------------
    // Composes the page that starts with the current section (unless a walk is in progress) and
    // hands it to pageComposed.
    void composePage();

signals:
    void notice(const app::Notice& notice);
    // The busy pointer, on while the page is composed.
    void busyChanged(bool busy);
    // A page is about to be composed: the page shown so far goes.
    void pageWillChange();
    void pageComposed(const app::PageView& page);

private:
    class Busy;
    // The record-movement handler.
    void afterMove();

    QString m_databaseName;
    std::unique_ptr<BookDatabase> m_database;
    std::unique_ptr<RecordSet> m_records;
    SessionFlags m_flags;
    NoteBinding* m_notes;
};

}  // namespace app
