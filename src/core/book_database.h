#pragma once
// The book file: the SQLite file that holds tblMain, opened with the defences for an untrusted
// file and checked, its guard against runaway statements, and the book's function
// book_condition through which the record set's searches evaluate their conditions.

#include "core/condition.h"
#include "core/db_error.h"

#include <QString>
#include <QVariant>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace core {

// The table of the whole book, and the book's sections and printed pages.
inline const QString kWholeBook = QStringLiteral("tblMain");
inline constexpr int kSectionCount = 237;
inline constexpr int kPageCount = 320;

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
    // Opened read only, the connection never writes to the file, as for a book only read from.
    enum class Mode { ReadWrite, ReadOnly };
    static std::unique_ptr<BookDatabase> open(const QString& path, QString* error, Mode mode = Mode::ReadWrite);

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
    // How long a write waits for another program's lock before it fails (kBusyTimeout at first).
    void setBusyTimeout(int milliseconds);
    int busyTimeout() const { return m_busyTimeout; }
    static constexpr int kBusyTimeout = 2000;
    // How many times the check of the whole file asks again for a file another program keeps
    // locked past the busy timeout.
    static constexpr int kLockedAttempts = 3;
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
    // What a list shows of each row: its number and page as the record set's field() reads them,
    // and its body (null and empty for a row no longer in the file).
    struct ListedRow {
        QVariant roman;
        QVariant page;
        QString body;
    };
    std::vector<ListedRow> listedRows(const std::vector<qint64>& rowids) const;

    // What the book's function book_condition evaluates while one of the record set's searches
    // runs on this connection.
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
    int m_busyTimeout = kBusyTimeout;
    std::future<QString> m_checkRunning;  // the check started in its own thread, until taken
};

// What book_condition(field...) evaluates while one of the record set's searches runs: the
// condition, whether the file keeps its texts in UTF-8, and the field a call with one field
// passes. Each connection has its own, handed to its book_condition as the function's data when the
// book is opened; a search fills it for the run of its one statement (ConditionInForce) and
// empties it again.
struct BookDatabase::ConditionSlot {
    const TextCondition* condition = nullptr;
    bool utf8File = true;
    bool noteOnly = false;  // book_condition(note) rather than book_condition(body)
};

// The condition of one search in its connection's slot, for the length of a scope.
class ConditionInForce {
public:
    ConditionInForce(BookDatabase::ConditionSlot& slot, const TextCondition& condition, bool utf8File)
        : m_slot(slot), m_previous(slot)
    {
        m_slot = {&condition, utf8File, condition.usesNote() && !condition.usesBody()};
    }
    ~ConditionInForce() { m_slot = m_previous; }
    ConditionInForce(const ConditionInForce&) = delete;
    ConditionInForce& operator=(const ConditionInForce&) = delete;

private:
    BookDatabase::ConditionSlot& m_slot;
    const BookDatabase::ConditionSlot m_previous;
};

// A field's text as book_condition reads it: the bytes of a text in a UTF-8 file, or of a blob,
// as they are (without the copy that ending them with a zero would make), any other value as
// SQLite writes it in UTF-8; null for NULL. Of a column of a statement's row, valid until the
// statement moves on.
std::optional<std::string_view> columnText(sqlite3_stmt* st, int column, bool utf8File);

// The call of book_condition with the fields the condition reads. A condition of LIKE tests on
// one field is never true where that field is null, so the rows without a note (nearly all, in
// a search of the notes) are passed over without a call.
std::string conditionCall(const TextCondition& c);

}  // namespace core
