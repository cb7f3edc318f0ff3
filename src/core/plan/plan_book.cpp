/*
 * Keeps the reading plan in the book's own SQLite file, through the handle of the session's open
 * database. Loading reads the sections first, because both the check of the stored set-up and the
 * filtering of the marks depend on them. A write first passes writeRefusal, then runs a callback
 * of statements between BEGIN IMMEDIATE and COMMIT; a callback that returns false has everything
 * rolled back. No result is cached, so each call reads what the file holds at that moment.
 */
#include "core/plan/plan_book.h"

#include "core/book_database.h"
#include "core/reading/page_composition.h"
#include "core/reading/reading_session.h"

#include <QFileInfo>
#include <QVariant>
#include <functional>
#include <sqlite3.h>

namespace core::plan {

namespace {

const QString kKindItem = QStringLiteral("Kind");
const QString kCountItem = QStringLiteral("Count");
const QString kFirstDayItem = QStringLiteral("FirstDay");
const QString kReadPrefix = QStringLiteral("Read:");
// More rows than any honest table holds for a book: a table of millions is not read whole.
constexpr int kMostRows = 100000;

// One statement, finalized however the scope ends.
class Query {
public:
    // A failed prepare, such as on a missing table, leaves m_st null, which sqlite3_finalize
    // accepts. step() then gives SQLITE_ERROR, so loops that wait for SQLITE_ROW simply end.
    Query(sqlite3* db, const char* sql) : m_db(db) { m_ok = sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr) == SQLITE_OK; }
    ~Query() { sqlite3_finalize(m_st); }
    // A copy would finalize the same statement a second time.
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    bool ok() const { return m_ok; }
    void bind(int index, const QString& text)
    {
        const QByteArray bytes = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy; bytes is gone when this function
        // returns, before the statement is stepped.
        sqlite3_bind_text(m_st, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int step() { return m_ok ? sqlite3_step(m_st) : SQLITE_ERROR; }
    // Meaningful only after step() has returned SQLITE_ROW.
    QVariant column(int i) const
    {
        switch (sqlite3_column_type(m_st, i)) {
        case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(m_st, i)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(m_st, i));
        case SQLITE_NULL: return QVariant();
        default:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_st, i)),
                                              sqlite3_column_bytes(m_st, i)));
        }
    }
    QString error() const { return QString::fromUtf8(sqlite3_errmsg(m_db)); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
    bool m_ok = false;
};

// An item missing from the table arrives as an empty string: without Kind or Count there is no
// set-up. A bad FirstDay still gives a set-up, with an invalid date, which load() and
// storedSetup() reject afterwards.
std::optional<PlanSetup> setupFrom(const QString& kind, const QString& count, const QString& firstDay)
{
    PlanSetup setup;
    if (kind == QLatin1String("SectionsADay"))
        setup.kind = PlanKind::SectionsADay;
    else if (kind == QLatin1String("FinishInDays"))
        setup.kind = PlanKind::FinishInDays;
    else
        return std::nullopt;
    const std::optional<int> n = parseCount(count);
    if (!n)
        return std::nullopt;
    setup.count = *n;
    setup.firstDay = QDate::fromString(firstDay, Qt::ISODate);
    return setup;
}

// The three items of the plan, read where they can be.
std::optional<PlanSetup> readSetup(sqlite3* db)
{
    // SQLite lets a column hold values of other types, so the casts make a Count stored as the
    // number 4 arrive as the text "4".
    Query q(db, "SELECT CAST(item AS TEXT), CAST(value AS TEXT) FROM tblReadingPlan "
                "WHERE item IN ('Kind', 'Count', 'FirstDay')");
    if (!q.ok())
        return std::nullopt;
    QString kind, count, firstDay;
    for (int rows = 0; rows < kMostRows && q.step() == SQLITE_ROW; ++rows) {
        const QString item = q.column(0).toString();
        // The WHERE clause lets three names through, so what is neither Kind nor Count must be
        // FirstDay.
        const QString value = q.column(1).toString();
        (item == kKindItem ? kind : item == kCountItem ? count : firstDay) = value;
    }
    return setupFrom(kind, count, firstDay);
}

std::vector<PlanSection> readSections(sqlite3* db)
{
    std::vector<PlanSection> sections;
    // The order matters beyond display: portions and read flags are positions in this vector. If
    // tblMain cannot be read the vector stays empty, and load() then drops the set-up as well.
    Query q(db, "SELECT \"ID\", \"page\" FROM tblMain ORDER BY rowid");
    while (q.step() == SQLITE_ROW)
        sections.push_back({reading::fieldText(q.column(0)), reading::fieldText(q.column(1))});
    return sections;
}

// Marks are matched against the sections' IDs, so a mark whose section is not in the book never
// reaches PlanState.
std::set<QString> readMarks(sqlite3* db, const std::vector<PlanSection>& sections)
{
    std::set<QString> known;
    for (const PlanSection& s : sections) {
        if (!s.id.isEmpty())
            known.insert(s.id);
    }
    std::set<QString> marks;
    // substr compares the five characters of the prefix exactly, while LIKE would by default
    // ignore the case of ASCII letters.
    Query q(db, "SELECT CAST(item AS TEXT) FROM tblReadingPlan WHERE substr(CAST(item AS TEXT), 1, 5) = 'Read:'");
    if (!q.ok())
        return marks;
    for (int rows = 0; rows < kMostRows && q.step() == SQLITE_ROW; ++rows) {
        const QString item = q.column(0).toString();
        if (!item.startsWith(kReadPrefix))
            continue;
        const QString id = item.mid(kReadPrefix.size());
        if (known.count(id))
            marks.insert(id);
    }
    return marks;
}

// Runs the writes as one transaction in the plan table, made first when the book has none.
bool writeItems(sqlite3* db, const std::function<bool(QString*)>& writes, QString* error)
{
    // Some errors make SQLite roll back by itself, which turns autocommit on again; ROLLBACK is
    // sent only while a transaction is still open. Callers copy sqlite3_errmsg into why before the
    // call, so the rollback cannot replace the message.
    auto fail = [&](const QString& why) {
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (error)
            *error = why;
        return false;
    };
    // IMMEDIATE takes the write lock at once, so another program's lock shows up here and not
    // halfway through the items.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(db)));
    // Made inside the transaction, so a failure further on also undoes the creation of the table.
    if (sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS tblReadingPlan (item TEXT PRIMARY KEY NOT NULL, value TEXT)",
                     nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(db)));
    QString why;
    if (!writes(&why))
        return fail(why);
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail(QString::fromUtf8(sqlite3_errmsg(db)));
    return true;
}

// For statements that return no rows: anything but SQLITE_DONE, a failed prepare included, is a
// failure.
bool run(Query& q, QString* why)
{
    if (q.step() == SQLITE_DONE)
        return true;
    *why = q.error();
    return false;
}

}  // namespace

PlanState PlanBook::load() const
{
    PlanState state;
    const core::BookDatabase* book = m_session.database();
    if (!book)
        return state;
    sqlite3* db = book->handle();
    state.sections = readSections(db);
    state.setup = readSetup(db);
    const int sections = int(state.sections.size());
    // The invalid date switches off the test of the first day against today, since a plan under
    // way may have begun long ago. A plan that no longer fits the book is dropped here, such as 20
    // days for 10 sections.
    if (state.setup && !setupProblem(*state.setup, sections, QDate()).isEmpty())
        state.setup.reset();
    if (state.setup)
        state.portions = splitPortions(sections, *state.setup);
    state.readIds = readMarks(db, state.sections);
    return state;
}

// Checks only what can be judged without the sections, so it may return a set-up that load()
// drops: 300 days for a book of 200 sections passes here.
std::optional<PlanSetup> PlanBook::storedSetup() const
{
    const core::BookDatabase* book = m_session.database();
    if (!book)
        return std::nullopt;
    std::optional<PlanSetup> setup = readSetup(book->handle());
    if (setup && (!setup->firstDay.isValid() || setup->count < 1))
        setup.reset();
    return setup;
}

QString PlanBook::writeRefusal()
{
    core::BookDatabase* book = m_session.database();
    if (!book)
        return QStringLiteral("No book is open.");
    const QString path = book->path();
    if (!m_session.ensureBookChecked())
        return QStringLiteral("The book ") + path + QStringLiteral(" is damaged: nothing is written into it.");
    const QStringList places = core::databaseCandidates();
    // Canonical paths resolve links, so the installed book is recognised even when opened through
    // one. The path is empty when the file does not exist; without the isEmpty test two
    // unresolvable paths would count as the same book.
    const QString installed = QFileInfo(places.value(1)).canonicalFilePath();
    if (!installed.isEmpty() && QFileInfo(path).canonicalFilePath() == installed)
        return QStringLiteral("The book ") + path +
               QStringLiteral(" is the installed book, which every reader of this computer shares: the reading plan "
                              "is not kept in it.");
    // sqlite3_db_readonly tells how the connection stands, isWritable what the file's permissions
    // allow; either can forbid writing alone. The first gives -1 for an unknown database name,
    // hence the comparison with 1.
    if (sqlite3_db_readonly(book->handle(), "main") == 1 || !QFileInfo(path).isWritable())
        return QStringLiteral("The book ") + path +
               QStringLiteral(" is read only: the reading plan cannot be kept in it.");
    return {};
}

bool PlanBook::write(const std::function<bool(QString*)>& writes, QString* error)
{
    // Asked anew before each write, and before BEGIN, so a refused book does not even get the
    // empty table.
    if (const QString refusal = writeRefusal(); !refusal.isEmpty()) {
        if (error)
            *error = refusal;
        return false;
    }
    return writeItems(m_session.database()->handle(), writes, error);
}

// The set-up is stored as given, without a call to setupProblem; load() applies that check on
// reading. The texts written must stay those that setupFrom understands.
bool PlanBook::setPlan(const PlanSetup& setup, QString* error)
{
    return write(
        [&](QString* why) {
            const std::pair<QString, QString> items[] = {
                {kKindItem, setup.kind == PlanKind::SectionsADay ? QStringLiteral("SectionsADay")
                                                                  : QStringLiteral("FinishInDays")},
                {kCountItem, QString::number(setup.count)},
                {kFirstDayItem, setup.firstDay.toString(Qt::ISODate)},
            };
            // All three rows change in one transaction, so no other connection sees a new Kind
            // beside an old Count.
            for (const auto& [item, value] : items) {
                Query q(m_session.database()->handle(),
                        "INSERT OR REPLACE INTO tblReadingPlan (item, value) VALUES (?1, ?2)");
                q.bind(1, item);
                q.bind(2, value);
                if (!run(q, why))
                    return false;
            }
            return true;
        },
        error);
}

// All the IDs are written or none. Removing a mark that does not exist deletes no row and still
// succeeds.
bool PlanBook::mark(const QStringList& ids, bool read, const QDate& day, QString* error)
{
    return write(
        [&](QString* why) {
            for (const QString& id : ids) {
                // An empty ID would leave a bare "Read:" row that belongs to no section.
                if (id.isEmpty())
                    continue;
                // A mark already there keeps the day it was first made.
                Query q(m_session.database()->handle(),
                        read ? "INSERT OR IGNORE INTO tblReadingPlan (item, value) VALUES (?1, ?2)"
                             : "DELETE FROM tblReadingPlan WHERE item = ?1");
                // readMarks strips the same prefix: the ID 12 is kept as "Read:12".
                q.bind(1, kReadPrefix + id);
                if (read)
                    q.bind(2, day.toString(Qt::ISODate));
                if (!run(q, why))
                    return false;
            }
            return true;
        },
        error);
}

}  // namespace core::plan
