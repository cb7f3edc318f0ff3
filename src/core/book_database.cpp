#include "core/book_database.h"

#include "core/book_computed_parts.h"
#include "core/criteria.h"
#include "core/like_pattern.h"
#include "core/platform/regular_file.h"
#include "core/sqlite_statement.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <chrono>
#include <sqlite3.h>
#include <optional>
#include <string_view>

namespace core {

namespace {

using ConditionSlot = BookDatabase::ConditionSlot;

// A value's text as like() sees it, but without the copy that sqlite3_value_text makes to end
// it with a zero; null for NULL.
std::optional<std::string_view> valueText(sqlite3_value* v, bool utf8File)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_TEXT:
    case SQLITE_BLOB:
        if (utf8File || sqlite3_value_type(v) == SQLITE_BLOB) {
            const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
            return std::string_view(p ? p : "", size_t(sqlite3_value_bytes(v)));
        }
        [[fallthrough]];
    default: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return std::string_view(p ? p : "", size_t(sqlite3_value_bytes(v)));
    }
    }
}

void conditionFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const auto* inForce = static_cast<const ConditionSlot*>(sqlite3_user_data(ctx));
    if (!inForce->condition) {
        sqlite3_result_error(ctx, "book_condition() is only for the record set's own searches", -1);
        return;
    }
    // book_condition(body) or book_condition(note) when the condition reads one field.
    std::optional<std::string_view> texts[2];
    if (argc > 1) {
        texts[TextCondition::kBody] = valueText(argv[0], inForce->utf8File);
        texts[TextCondition::kNote] = valueText(argv[1], inForce->utf8File);
    } else {
        texts[inForce->noteOnly ? TextCondition::kNote : TextCondition::kBody] = valueText(argv[0], inForce->utf8File);
    }
    sqlite3_result_int(ctx, inForce->condition->eval(texts) == Truth::True ? 1 : 0);
}

}  // namespace

std::string conditionCall(const TextCondition& c)
{
    if (!c.usesNote())
        return "book_condition(\"body\")";
    if (!c.usesBody())
        return "(\"note\" IS NOT NULL AND book_condition(\"note\"))";
    return "book_condition(\"body\", \"note\")";
}

namespace {

// Why tblMain is not a plain table the program can read, or an empty text.
QString tableKindProblem(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    QString why;
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name FROM sqlite_schema WHERE type IN ('view', 'trigger') "
                           "AND (lower(name) = 'tblmain' OR lower(tbl_name) = 'tblmain') ORDER BY type DESC",
                           -1, &st, nullptr)
        != SQLITE_OK)
        return sqliteError(db);
    if (sqlite3_step(st) == SQLITE_ROW) {
        const QByteArray type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        why = type == "view" ? QStringLiteral("tblMain is a view, not a table of the book's sections")
                             : QStringLiteral("the table tblMain has a trigger (%1), which this program does not run")
                                   .arg(name);
    }
    sqlite3_finalize(st);
    return why;
}

// Why the rows of tblMain cannot be read by their numbers (rowids), or an empty text. The record
// set and the note pane take -1 for "no row" and -2 for "read afresh", so a negative rowid is one
// they cannot use; 0 up to the largest rowid can be.
QString rowNumberProblem(sqlite3* db)
{
    bool failed = false;
    const std::optional<qint64> first = singleValue(db, "SELECT rowid FROM tblMain ORDER BY rowid LIMIT 1", &failed);
    if (failed)
        return QStringLiteral("the rows of the table tblMain have no numbers (%1)").arg(sqliteError(db));
    if (!first)
        return QStringLiteral("the table tblMain has no rows: the book has no sections");
    if (*first < 0)
        return QStringLiteral("the table tblMain has rows numbered below 0 (rowid %1), which this program cannot use")
            .arg(*first);
    return {};
}

// What PRAGMA quick_check finds wrong with the whole file, or that the file is shorter than its
// header says; an empty text when it is whole. It reads every page of the file.
QString wholeFileProblem(sqlite3* db, const QString& path)
{
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK)
            return sqliteError(db);
        QStringList problems;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (line != QLatin1String("ok"))
                problems << line;
        }
        const QString stepError = rc == SQLITE_DONE ? QString() : sqliteError(db);
        sqlite3_finalize(st);
        if (!stepError.isEmpty())
            return stepError;
        if (!problems.isEmpty())
            return QStringLiteral("database disk image is malformed (%1)").arg(problems.first());
    }

    // A file cut short within its last page reads as zeros there, which the check cannot tell
    // from text; the size the file gives itself in its header settles it. (In WAL mode the
    // newest pages may still be in the log beside it.)
    if (!QFileInfo::exists(path + QStringLiteral("-wal"))) {
        const qint64 pages = singleValue(db, "PRAGMA page_count").value_or(0);
        const qint64 pageSize = singleValue(db, "PRAGMA page_size").value_or(0);
        if (QFileInfo(path).size() < pages * pageSize)
            return QStringLiteral("database disk image is malformed (the file is shorter than its %1 pages)").arg(pages);
    }
    return {};
}

}  // namespace

// Ends any statement that runs far longer than reading the whole book can take. A statement of
// the program touches each page of the file at most once (a search is one scan of tblMain) and
// spends under 50 steps of SQLite's machine on a row: a query of seven texts, evaluated by the
// book's own function, measures about 5 a row, and a criterion it cannot take whole (texts and a
// number together, written as SQL) about 7. The smallest row takes some 10 bytes of a page, so
// an honest statement needs at most 5 steps for every byte of the file. The limit allows five
// times that, 25 steps a byte, and a million more for a small file: 4.3 million steps for the
// sample book, 118 million for one a hundred times larger, a second or so of work. Only what no
// honest statement does gets there: an endless recursive query, such as a trigger or a view of a
// hostile file would run if one ever ran.
struct BookDatabase::RunawayGuard {
    static constexpr int kInterval = 1000;  // steps between two calls of onProgress
    qint64 limit = 0;
    qint64 steps = 0;

    static qint64 limitFor(sqlite3* db)
    {
        const qint64 pages = singleValue(db, "PRAGMA page_count").value_or(0);
        const qint64 pageSize = singleValue(db, "PRAGMA page_size").value_or(4096);
        return 1000000 + 25 * pages * pageSize;
    }
    // Each statement's count begins when it begins to run.
    static int onStatement(unsigned, void* self, void*, void*)
    {
        static_cast<RunawayGuard*>(self)->steps = 0;
        return 0;
    }
    static int onProgress(void* self)
    {
        auto* guard = static_cast<RunawayGuard*>(self);
        guard->steps += kInterval;
        return guard->steps > guard->limit ? 1 : 0;
    }
};

// ---------------------------------------------------------------------------------------------

void BookDatabase::setBusyTimeout(int milliseconds)
{
    m_busyTimeout = milliseconds;
    sqlite3_busy_timeout(m_db, milliseconds);
}

BookDatabase::BookDatabase(sqlite3* db, QString path, std::unique_ptr<ConditionSlot> slot,
                           std::unique_ptr<RunawayGuard> guard)
    : m_db(db), m_path(std::move(path)), m_slot(std::move(slot)), m_guard(std::move(guard))
{
}

BookDatabase::~BookDatabase()
{
    // Closed before the slot its function reads and the guard its handlers count in go; a
    // statement left open would keep the connection, so the handlers are taken off first.
    sqlite3_progress_handler(m_db, 0, nullptr, nullptr);
    sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
    sqlite3_close_v2(m_db);
}

std::vector<BookDatabase::NotedRow> BookDatabase::notedRows() const
{
    Statement st(m_db,
                 "SELECT rowid, ID, roman, page, note FROM tblMain WHERE note IS NOT NULL AND "
                 "trim(CAST(note AS TEXT), ' ' || char(9) || char(10) || char(13)) <> '' ORDER BY rowid");
    std::vector<NotedRow> rows;
    while (st.step())
        rows.push_back({st.int64(0), st.column(1), st.column(2), st.column(3), st.column(4).toString()});
    return rows;
}

std::vector<QString> BookDatabase::bodies(const std::vector<qint64>& rowids) const
{
    // A statement for a few hundred rows at a time rather than one a row: each statement takes
    // and gives back the file's lock once.
    constexpr size_t kRowsAStatement = 256;
    std::vector<QString> result(rowids.size());
    for (size_t begin = 0; begin < rowids.size(); begin += kRowsAStatement) {
        const size_t end = std::min(rowids.size(), begin + kRowsAStatement);
        std::string sql = "SELECT rowid, body FROM tblMain WHERE rowid IN (";
        for (size_t i = begin; i < end; ++i)
            sql += (i == begin ? "?" : ",?") + std::to_string(i - begin + 1);
        sql += ")";
        Statement st(m_db, sql);
        for (size_t i = begin; i < end; ++i)
            st.bind(int(i - begin + 1), QVariant(qlonglong(rowids[i])));
        while (st.step()) {
            const qint64 rowid = st.int64(0);
            const QString body = st.column(1).toString();
            for (size_t i = begin; i < end; ++i) {
                if (rowids[i] == rowid)
                    result[i] = body;
            }
        }
    }
    return result;
}

bool BookDatabase::checkWhole(QString* error)
{
    if (m_check == WholeCheck::NotYet) {
        m_checkError = m_checkRunning.valid() ? m_checkRunning.get() : wholeFileProblem(m_db, m_path);
        m_check = m_checkError.isEmpty() ? WholeCheck::Passed : WholeCheck::Failed;
    }
    if (m_check == WholeCheck::Failed && error)
        *error = m_checkError;
    return m_check == WholeCheck::Passed;
}

void BookDatabase::startWholeCheck()
{
    if (m_check != WholeCheck::NotYet || m_checkRunning.valid())
        return;
    const QString path = m_path;
    m_checkRunning = std::async(std::launch::async, [path]() -> QString {
        // Only reads, and nothing of the file's schema is run: the pragma reads the pages.
        // Another copy of the program writing a note holds the file's lock for a moment: the
        // check waits for it as every connection does, and a lock held longer than that is asked
        // again a few times; a locked file is not a damaged one.
        QString why;
        for (int attempt = 0; attempt < kLockedAttempts; ++attempt) {
            sqlite3* db = nullptr;
            bool locked = false;
            if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX,
                                nullptr)
                != SQLITE_OK) {
                why = sqliteError(db);
            } else {
                sqlite3_extended_result_codes(db, 1);
                sqlite3_busy_timeout(db, kBusyTimeout);
                sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
                sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
                // The check reads each page once, walking down from the roots: a cache of a few
                // pages serves it, so that the program's memory does not grow with the book for
                // it (the engine's default keeps 2 MB of pages), and no lookaside is set aside.
                sqlite3_db_config(db, SQLITE_DBCONFIG_LOOKASIDE, nullptr, 0, 0);
                sqlite3_exec(db, "PRAGMA cache_size = 16", nullptr, nullptr, nullptr);
                why = wholeFileProblem(db, path);
                locked = !why.isEmpty() && (sqlite3_errcode(db) & 0xff) == SQLITE_BUSY;
            }
            sqlite3_close_v2(db);
            if (!locked)
                break;
        }
        return why;
    });
}

bool BookDatabase::wholeCheckCame() const
{
    return m_check != WholeCheck::NotYet
           || (m_checkRunning.valid()
               && m_checkRunning.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
}

std::unique_ptr<BookDatabase> BookDatabase::open(const QString& path, QString* error, Mode mode)
{
    auto fail = [&](const QString& why, sqlite3* db) -> std::unique_ptr<BookDatabase> {
        if (error)
            *error = why;
        sqlite3_close_v2(db);
        return nullptr;
    };

    // A FIFO or a device is never opened: reading it may never return.
    if (QFileInfo::exists(path) && !platform::isRegularFile(path))
        return fail(QStringLiteral("it is not a file but a folder, a FIFO or a device, and cannot be a book"), nullptr);

    sqlite3* db = nullptr;
    // No SQLITE_OPEN_CREATE: a missing file is an error, never a new empty book.
    // A connection is only ever used by the thread that opened it, so the engine need not lock
    // it for every call (a search asks for a row's fields thousands of times).
    const int access = mode == Mode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, access | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK)
        return fail(sqliteError(db), db);
    sqlite3_extended_result_codes(db, 1);
    // A book file may come from anywhere (a downloaded folder holding a korvin.mdb, say), so it
    // is opened with SQLite's defences for untrusted files: no writes that could damage the file
    // by hand, no functions of the program called from the file's schema, no trigger or view of
    // the file ever run, and no extension ever loaded.
    {
        const std::pair<int, int> defences[] = {
            {SQLITE_DBCONFIG_DEFENSIVE, 1},
            {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
            {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
            {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
            {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
        };
        for (const auto& [option, on] : defences) {
            int now = -1;
            if (sqlite3_db_config(db, option, on, &now) != SQLITE_OK || now != on)
                return fail(QStringLiteral("the database engine cannot open files safely (option %1)").arg(option),
                            db);
        }
        sqlite3_enable_load_extension(db, 0);
    }
    // Another program may hold a write lock for a moment; wait for it rather than fail at once.
    sqlite3_busy_timeout(db, kBusyTimeout);

    // tblMain must be a plain table of rows: the program reads it as one, and what a view or a
    // trigger would run is not the program's to run. Neither runs here (see above); such a book
    // is refused rather than half read.
    if (const QString why = tableKindProblem(db); !why.isEmpty())
        return fail(why, db);
    if (const QString why = computedPartProblem(db); !why.isEmpty())
        return fail(why, db);

    // The table and its five fields, names matched without letter case.
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA table_info(tblMain)", -1, &st, nullptr) != SQLITE_OK) {
            const QString why = sqliteError(db);
            return fail(why, db);
        }
        QStringList columns;
        while (sqlite3_step(st) == SQLITE_ROW)
            columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toLower();
        sqlite3_finalize(st);
        if (columns.isEmpty())
            return fail(QStringLiteral("no such table: tblMain"), db);
        for (const QString& f : bookFields()) {
            if (!columns.contains(f.toLower()))
                return fail(QStringLiteral("the table tblMain has no field %1").arg(f), db);
        }
        // A field of that name would stand for the rows' own numbers in every statement.
        if (columns.contains(QStringLiteral("rowid")))
            return fail(QStringLiteral("the table tblMain has a field named rowid, so its rows have no usable numbers"),
                        db);
    }

    if (const QString why = rowNumberProblem(db); !why.isEmpty())
        return fail(why, db);

    // A note whose write has returned survives a crash or a power loss.
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);

    auto slot = std::make_unique<ConditionSlot>();
    rc = registerBookFunctions(db);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "book_condition", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, slot.get(),
                                        &conditionFunction, nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "book_condition", 1, SQLITE_UTF8 | SQLITE_DIRECTONLY, slot.get(),
                                        &conditionFunction, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        return fail(sqliteError(db), db);

    auto guard = std::make_unique<RunawayGuard>();
    guard->limit = RunawayGuard::limitFor(db);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &RunawayGuard::onStatement, guard.get());
    sqlite3_progress_handler(db, RunawayGuard::kInterval, &RunawayGuard::onProgress, guard.get());
    return std::unique_ptr<BookDatabase>(new BookDatabase(db, path, std::move(slot), std::move(guard)));
}

}  // namespace core
