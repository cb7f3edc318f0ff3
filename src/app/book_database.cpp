/*
 * Opens the SQLite book, walks and searches its rows, writes notes, and finds the database file on
 * disk. A record set holds only a list of rowids, filled by Refresh, and an index into it. Moves
 * and finds change that index between two callbacks, one run before the change and one after.
 * Searches run as SQL limited by the same condition that filled the list, and the rowid found is
 * then looked up in the list. Field values are read from the file when first asked for and kept
 * until the position is set again.
 */
#include "app/book_database.h"

#include "app/criteria.h"
#include "app/globals.h"
#include "app/like_pattern.h"
#include "platform/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <sqlite3.h>

namespace app {

namespace {

// The order matters: the index of a name here is its index in m_current.values and its column in
// the SELECT of loadCurrent. writeNote relies on "note" being number 4.
constexpr const char* kFieldNames[5] = {"ID", "roman", "page", "body", "note"};

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : m_db(db)
    {
        // When this throws, the destructor does not run, but nothing leaks: SQLite sets the
        // statement to null if preparing fails.
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &m_st, nullptr) != SQLITE_OK)
            throw DbError(sqlite3_errmsg(db), sqlite3_errcode(db));
    }
    ~Statement() { sqlite3_finalize(m_st); }
    // A copy would finalize the same statement a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameter indexes start at 1, as SQLite counts them. The listed integer types are all bound
    // as 64 bits; a type not named here goes in as UTF-8 text unless the variant is null.
    void bind(int index, const QVariant& v)
    {
        int rc;
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UInt:
            rc = sqlite3_bind_int64(m_st, index, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(m_st, index, v.toDouble());
            break;
        default:
            if (v.isNull()) {
                rc = sqlite3_bind_null(m_st, index);
            } else {
                const QByteArray u = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite take its own copy, which is needed because u is
                // gone before the statement is stepped.
                rc = sqlite3_bind_text(m_st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK)
            throw DbError(sqlite3_errmsg(m_db), rc);
    }
    // With first = 3, params[0] goes to ?3 and params[1] to ?4, so a second group of values can
    // follow one already bound.
    void bindAll(const std::vector<QVariant>& params, int first = 1)
    {
        for (size_t i = 0; i < params.size(); ++i)
            bind(first + int(i), params[i]);
    }
    // True while a row is there.
    bool step()
    {
        const int rc = sqlite3_step(m_st);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        // This includes a lock that outlasts the busy timeout, so a caller never takes a
        // broken-off read for the end of the rows.
        throw DbError(sqlite3_errmsg(m_db), rc);
    }
    QVariant column(int i) const
    {
        switch (sqlite3_column_type(m_st, i)) {
        case SQLITE_NULL:
            return QVariant();
        case SQLITE_INTEGER:
            return QVariant(qlonglong(sqlite3_column_int64(m_st, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_st, i));
        default: {
            // The text is fetched before its length, so that the byte count is that of the UTF-8
            // form.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
            const QString s = QString::fromUtf8(text, sqlite3_column_bytes(m_st, i));
            // Empty text comes back as a null variant, so callers see no difference between an
            // empty field and a NULL one.
            return s.isEmpty() ? QVariant() : QVariant(s);
        }
        }
    }
    qint64 int64(int i) const { return sqlite3_column_int64(m_st, i); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

// The translator numbers its parameters from ?1; conditions joined in one statement need the
// numbers of the later ones moved on.
std::string renumber(const std::string& sql, int offset)
{
    if (offset == 0)
        return sql;
    // With an offset of 2, "page = ?1 OR page = ?2" becomes "page = ?3 OR page = ?4". The text
    // between matches is copied unchanged.
    static const QRegularExpression param(QStringLiteral("\\?(\\d+)"));
    QString s = QString::fromStdString(sql);
    QString out;
    qsizetype last = 0;
    auto it = param.globalMatch(s);
    while (it.hasNext()) {
        const auto m = it.next();
        out += s.mid(last, m.capturedStart() - last);
        out += QLatin1Char('?') + QString::number(m.captured(1).toInt() + offset);
        last = m.capturedEnd();
    }
    out += s.mid(last);
    return out.toStdString();
}

// The handle is null only when SQLite could not allocate even the connection object, and then
// there is no connection to ask for a message.
QString sqliteError(sqlite3* db)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

}  // namespace

// ---------------------------------------------------------------------------------------------

BookDatabase::~BookDatabase()
{
    sqlite3_close_v2(m_db);
}

std::unique_ptr<BookDatabase> BookDatabase::open(const QString& path, QString* error)
{
    // Every failure after this point leaves through here, so the handle is closed once. A failed
    // open can still hand back a handle, and closing a null one does nothing. The message is
    // already a copy, since SQLite's own text goes with the connection.
    auto fail = [&](const QString& why, sqlite3* db) -> std::unique_ptr<BookDatabase> {
        if (error)
            *error = why;
        sqlite3_close_v2(db);
        return nullptr;
    };

    sqlite3* db = nullptr;
    // No SQLITE_OPEN_CREATE: a missing file is an error, never a new empty book.
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK)
        return fail(sqliteError(db), db);
    // DbError then carries the detailed code, not just its general class.
    sqlite3_extended_result_codes(db, 1);
    // Another program may hold a write lock for a moment; wait for it rather than fail at once.
    sqlite3_busy_timeout(db, 2000);

    // A damaged file is found here, once, rather than halfway through reading.
    {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &st, nullptr);
        if (rc != SQLITE_OK) {
            const QString why = sqliteError(db);
            return fail(why, db);
        }
        QStringList problems;
        // A sound file gives the single row "ok", a damaged one a row for each problem. Heavy
        // damage can also end the loop with an error code, which is handled apart below.
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            if (line != QLatin1String("ok"))
                problems << line;
        }
        // Taken before the finalize, as a later call on the connection may replace the message.
        const QString stepError = rc == SQLITE_DONE ? QString() : sqliteError(db);
        sqlite3_finalize(st);
        if (!stepError.isEmpty())
            return fail(stepError, db);
        if (!problems.isEmpty())
            return fail(QStringLiteral("database disk image is malformed (%1)").arg(problems.first()), db);
    }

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
        for (const char* f : kFieldNames) {
            if (!columns.contains(QString::fromLatin1(f).toLower()))
                return fail(QStringLiteral("the table tblMain has no field %1").arg(QString::fromLatin1(f)), db);
        }
    }

    // A note whose write has returned survives a crash or a power loss.
    sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);

    rc = registerBookFunctions(db);
    if (rc != SQLITE_OK)
        return fail(sqliteError(db), db);

    // From here on the object owns the handle, and its destructor closes it.
    return std::unique_ptr<BookDatabase>(new BookDatabase(db, path));
}

// ---------------------------------------------------------------------------------------------

RecordSet::RecordSet(BookDatabase& db) : m_db(db) {}

RecordSet::~RecordSet() = default;

// Only the text of the source is compared. Another source that happens to select every row does
// not count as the whole book.
bool RecordSet::isWholeBook() const
{
    return m_source.trimmed().compare(kWholeBook, Qt::CaseInsensitive) == 0;
}

// Runs while the old position and list still hold, so the callback can still read the row about to
// be left.
void RecordSet::beforeMove()
{
    if (m_beforeMove)
        m_beforeMove();
}

void RecordSet::reposition()
{
    // The value must differ from the rowid of the row now current, and also from the -1 that
    // stands for no row.
    m_current.rowid = -2;  // read afresh on the next field access
    if (m_reposition)
        m_reposition();
}

// The new list is read in full before anything is changed. If the source cannot be translated or
// the query fails, the exception leaves the old list and position in place and no callback has
// run.
void RecordSet::Refresh()
{
    SqlCondition condition;
    try {
        condition = translateRecordSource(m_source);
    } catch (const CriteriaError& e) {
        throw DbError(e.what());
    }
    std::string sql = "SELECT rowid FROM tblMain";
    if (!condition.sql.empty())
        sql += " WHERE " + condition.sql;
    // The order is required: find and setBookmark look rowids up in this list by binary search.
    sql += " ORDER BY rowid";

    std::vector<qint64> rows;
    {
        Statement st(m_db.handle(), sql);
        st.bindAll(condition.params);
        while (st.step())
            rows.push_back(st.int64(0));
    }
    beforeMove();
    m_rows = std::move(rows);
    // Kept for find, so that searches stay within the condition that filled m_rows even if the
    // source text is changed before the next Refresh.
    m_sourceSql = condition.sql;
    m_sourceParams = condition.params;
    m_pos = 0;
    m_followsSearch = false;
    m_open = true;
    reposition();
}

// Does not check the range; that is left to the callers. With three rows, MoveNext from index 2
// arrives here with 3, past the end, and MovePrevious from index 0 with -1, before the start.
void RecordSet::moveTo(int pos)
{
    beforeMove();
    m_pos = pos;
    m_followsSearch = false;
    reposition();
}

void RecordSet::MoveFirst()
{
    moveTo(0);
}

void RecordSet::MoveLast()
{
    moveTo(m_rows.empty() ? 0 : int(m_rows.size()) - 1);
}

void RecordSet::MoveNext()
{
    // One step past the last row is allowed and leaves no current record; only the step after that
    // throws.
    if (m_rows.empty() || isEOF())
        throw DbError("No current record.");
    moveTo(m_pos + 1);
}

void RecordSet::MovePrevious()
{
    if (m_rows.empty() || isBOF())
        throw DbError("No current record.");
    moveTo(m_pos - 1);
}

void RecordSet::FindFirst(const QString& criteria)
{
    // The 0 is a placeholder: with fromEnd set, no rowid limit goes into the query.
    find(criteria, 0, Direction::Forward, true);
}

void RecordSet::FindLast(const QString& criteria)
{
    find(criteria, 0, Direction::Backward, true);
}

void RecordSet::FindNext(const QString& criteria)
{
    // If there is no current row this passes -1, which find replaces according to the side the
    // position is on.
    find(criteria, currentRowId(), Direction::Forward, false);
}

void RecordSet::FindPrevious(const QString& criteria)
{
    find(criteria, currentRowId(), Direction::Backward, false);
}

void RecordSet::find(const QString& criteria, qint64 fromRowId, Direction dir, bool fromEnd)
{
    const SqlCondition condition = translateCriterion(criteria);
    // The record set's rows are in rowid order, so the next match is the first row past the
    // current one that satisfies both the criterion and the record source; SQLite stops there.
    std::string sql = "SELECT rowid FROM tblMain WHERE (" + condition.sql + ")";
    // Parameters are numbered in three groups. With two values in the criterion and one in the
    // source, the criterion keeps ?1 and ?2, the source moves to ?3 and the rowid limit becomes
    // ?4.
    const int offset = int(condition.params.size());
    if (!m_sourceSql.empty())
        sql += " AND (" + renumber(m_sourceSql, offset) + ")";
    const int rowParam = offset + int(m_sourceParams.size()) + 1;
    if (!fromEnd) {
        // Before the first row every row comes after the position; past the last row none does.
        if (!hasCurrent())
            fromRowId = m_pos < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        // The comparison is strict, so a search repeated from a match goes on to another row and
        // does not find the same one again.
        sql += dir == Direction::Forward ? " AND rowid > ?" : " AND rowid < ?";
        sql += std::to_string(rowParam);
    }
    // The sort direction decides which match is taken: the lowest rowid going forward, the highest
    // going backward. Without a rowid limit these are the first and last matches.
    sql += dir == Direction::Forward ? " ORDER BY rowid LIMIT 1" : " ORDER BY rowid DESC LIMIT 1";

    // The inner block finalizes the statement before the callbacks below run, so they can use the
    // connection without this read still open on it.
    std::optional<qint64> found;
    {
        Statement st(m_db.handle(), sql);
        st.bindAll(condition.params);
        st.bindAll(m_sourceParams, offset + 1);
        if (!fromEnd)
            st.bind(rowParam, QVariant(qlonglong(fromRowId)));
        if (st.step())
            found = st.int64(0);
    }

    beforeMove();
    // Set before the reposition callback, which can then tell a failed search from a plain move.
    // moveTo and Refresh clear it again.
    m_followsSearch = true;
    if (found) {
        const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), *found);
        if (it != m_rows.end() && *it == *found) {
            m_pos = int(it - m_rows.begin());
            m_noMatch = false;
        } else {
            // The row matched in the file but is no longer part of this record set (the file
            // changed since the last Refresh): treat it as no match.
            m_noMatch = true;
        }
    } else {
        // The position stays where it was, but the reposition callback still runs, and that is how
        // it learns of the miss.
        m_noMatch = true;
    }
    reposition();
}

QVariant RecordSet::Bookmark() const
{
    if (!hasCurrent())
        throw DbError("No current record.");
    // A rowid, not an index, so a bookmark still works after a Refresh that shifts the list, as
    // long as the row is in it.
    return QVariant(qlonglong(m_rows[size_t(m_pos)]));
}

void RecordSet::setBookmark(const QVariant& bookmark)
{
    bool ok = false;
    const qint64 rowid = bookmark.toLongLong(&ok);
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), rowid);
    // The end must be ruled out before the iterator is read, as a rowid above the last one gives
    // no element.
    if (!ok || it == m_rows.end() || *it != rowid)
        throw DbError("Not a valid bookmark.");
    moveTo(int(it - m_rows.begin()));
}

qint64 RecordSet::currentRowId() const
{
    return hasCurrent() ? m_rows[size_t(m_pos)] : -1;
}

void RecordSet::loadCurrent() const
{
    const qint64 rowid = currentRowId();
    if (rowid < 0)
        throw DbError("No current record.");
    // Reading several fields of one row costs a single query.
    if (m_current.rowid == rowid)
        return;
    Statement st(m_db.handle(), "SELECT \"ID\", \"roman\", \"page\", \"body\", \"note\" FROM tblMain WHERE rowid = ?1");
    st.bind(1, QVariant(qlonglong(rowid)));
    // The list holds rowids from the last Refresh, so a row may have gone from the file since.
    if (!st.step())
        throw DbError("The record has been deleted.");
    for (int i = 0; i < 5; ++i)
        m_current.values[i] = st.column(i);
    // Set last, so that an exception while reading does not leave half-filled values marked as
    // this row's.
    m_current.rowid = rowid;
}

QVariant RecordSet::field(const QString& name) const
{
    for (int i = 0; i < 5; ++i) {
        if (name.compare(QLatin1String(kFieldNames[i]), Qt::CaseInsensitive) == 0) {
            loadCurrent();
            return m_current.values[i];
        }
    }
    throw DbError("Item not found in this collection: " + name.toStdString());
}

void RecordSet::writeNote(qint64 rowid, const QString& note)
{
    Statement st(m_db.handle(), "UPDATE tblMain SET \"note\" = ?1 WHERE rowid = ?2");
    st.bind(1, QVariant(note));
    st.bind(2, QVariant(qlonglong(rowid)));
    st.step();
    // An UPDATE that matches no row is no error to SQLite; only the change count shows that the
    // row is gone.
    if (sqlite3_changes(m_db.handle()) != 1)
        throw DbError("The record has been deleted.");
    // The row written need not be the current one. If its values are loaded they are kept in step,
    // with empty text turned to null as column() does.
    if (m_current.rowid == rowid)
        m_current.values[4] = note.isEmpty() ? QVariant() : QVariant(note);
}

// ---------------------------------------------------------------------------------------------

namespace {

// Where "c:\" and "d:\" of the search list stand on a platform without drive letters: the
// reader's data folder and the install's data folder.
QString userDataRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString installDataRoot()
{
    // Tried first, relative to the program, so an install moved as a whole still finds its data: a
    // program in /opt/x/bin looks in /opt/x/share/velathra.
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/velathra");
    if (QFileInfo(beside).isDir())
        return QDir::cleanPath(beside);
#ifdef VELATHRA_INSTALL_DATADIR
    return QStringLiteral(VELATHRA_INSTALL_DATADIR);
#else
    // The folder does not exist in this case. The candidates built from it then fail the
    // FileExists test and are passed over.
    return QDir::cleanPath(beside);
#endif
}

}  // namespace

QStringList databaseCandidates()
{
    const QString name = kDatabaseName;
    const QString folder = QStringLiteral("korvin");
#ifdef Q_OS_WIN
    const QString c = QStringLiteral("c:\\");
    const QString d = QStringLiteral("d:\\");
    const QString sep = QStringLiteral("\\");
#else
    const QString c = userDataRoot() + QLatin1Char('/');
    const QString d = installDataRoot() + QLatin1Char('/');
    const QString sep = QStringLiteral("/");
#endif
    const QString here = QDir::currentPath().trimmed();
    // The order is the priority, because findDatabase takes the first candidate that exists. The
    // bare name is relative and so refers to the current folder.
    return {
        c + folder + sep + name,
        d + folder + sep + name,
        name,
        here + sep + name,
        c + QStringLiteral("tolvar") + sep + folder + sep + name,
        d + QStringLiteral("tolvar") + sep + folder + sep + name,
        c + QStringLiteral("merisk") + sep + folder + sep + name,
        d + QStringLiteral("merisk") + sep + folder + sep + name,
        c + QStringLiteral("sorvane") + sep + folder + sep + name,
        d + QStringLiteral("sorvane") + sep + folder + sep + name,
    };
}

std::optional<QString> findDatabase()
{
    for (const QString& candidate : databaseCandidates()) {
        if (FileExists(candidate))
            return candidate;
    }
    return std::nullopt;
}

bool FileExists(const QString& path)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isDir())
        return false;
    // Opening the file is the main test; the file information is used only when that fails.
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        file.close();
        return true;
    }
    // Locked or shared by another program, or not readable by us: the file is there.
    return file.error() == QFileDevice::OpenError && info.exists() && info.isFile();
}

// ---------------------------------------------------------------------------------------------

void RecordMovementHandler(RecordSet& records, const std::function<void()>& writeTextToScreen)
{
    Globals& g = globals();
    g.RecordFound = true;
    if (records.followsSearch() && records.NoMatch()) {
        // During a page jump a miss is reported through RecordFound alone, with no message and no
        // new text on the screen.
        if (g.PageJumpActive) {
            g.RecordFound = false;
            return;
        }
        // Execution goes on after the message, so the row that stayed current can be written to
        // the screen again.
        platform::showMessage(nullptr, QStringLiteral("No more text found with your attributes."),
                              kBookTitle, platform::Icon::Information);
    }
    // Both are true at once only when the record set is empty.
    if (records.isEOF() && records.isBOF()) {
        platform::showMessage(
            nullptr,
            QStringLiteral("There were no paragraphs with the text you chose. Try other text, or less text."),
            kBookTitle, platform::Icon::Information);
        records.setRecordSource(kWholeBook);
        records.Refresh();
        // Refresh has already run the reposition callback for the whole book, so no text is
        // written from this call.
        return;
    }
    if (!g.RecordWalkActive && writeTextToScreen)
        writeTextToScreen();
}

}  // namespace app
