#include "core/record_set.h"

#include "core/criteria.h"
#include "core/sqlite_statement.h"

#include <QScopeGuard>
#include <algorithm>
#include <utility>
#include <sqlite3.h>
#include <string_view>

namespace core {

namespace {

// A body as the rows in memory keep it: whole when it is short enough, else its beginning (and cut
// is set). A character takes at most three bytes of UTF-8 (a surrogate pair four for its two), so a
// body of more bytes than three times the characters kept is longer than that, and that many
// bytes give all the characters kept.
QVariant keptBody(const Statement& st, int column, bool* cut)
{
    *cut = false;
    const int type = st.type(column);
    if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), column));
        const qsizetype bytes = sqlite3_column_bytes(st.get(), column);
        constexpr qsizetype kBytesKept = 3 * RecordSet::kBodyKept;
        if (bytes > kBytesKept) {
            *cut = true;
            return QVariant(QString::fromUtf8(text, kBytesKept).left(RecordSet::kBodyKept));
        }
    }
    return st.column(column);
}

}  // namespace

// What the record set keeps besides its rows so that the common operations do not go back to
// the engine more than they must: the statement that reads a row, kept prepared, and the ID and
// page of every row of the set, so that "page = 57" and "ID = 12" are looked up in memory rather
// than by a scan of the file (a page jump probes up to eleven pages).
struct RecordSet::Fast {
    std::unique_ptr<Statement> row;
    std::unique_ptr<Statement> version;
    std::optional<bool> utf8File;
    std::vector<qint64> keys[2];  // ID, page of each row, in set order
    bool keysUsable[2] = {false, false};
    // Whether the keys never fall in set order (a book's pages do not), told when first asked;
    // then a key is found by a binary search.
    mutable std::optional<bool> keysAscending[2];
    bool ascending(int k) const
    {
        if (!keysAscending[k])
            keysAscending[k] = std::is_sorted(keys[k].begin(), keys[k].end());
        return *keysAscending[k];
    }
    void setKeys(int k, std::vector<qint64> values)
    {
        keys[k] = std::move(values);
        keysAscending[k].reset();
    }
    // The last operation was a search that the keys answered, the file found unchanged since they
    // were read: what follows it at once may take them as they are.
    bool keysJustChecked = false;
    void appendKeys(int k, const std::vector<qint64>& values)
    {
        keys[k].insert(keys[k].end(), values.begin(), values.end());
        keysAscending[k].reset();
    }
    qint64 dataVersion = -1;

    // The rows read ahead during a walk, in set order.
    struct AheadRow {
        qint64 rowid;
        QVariant values[5];
        bool bodyCut = false;
    };
    std::vector<AheadRow> ahead;
    static constexpr size_t kAhead = 48;

    bool takeAhead(qint64 rowid, QVariant* values, bool* bodyCut) const
    {
        for (const AheadRow& row : ahead) {
            if (row.rowid == rowid) {
                for (int i = 0; i < 5; ++i)
                    values[i] = row.values[i];
                *bodyCut = row.bodyCut;
                return true;
            }
        }
        return false;
    }
    // Reads the rows from position from on. The first read of a walk takes what a page of
    // four sections reads (its rows and the one after them); each later one of the same walk
    // twice as many as the one before, up to kAhead.
    void readAhead(sqlite3* db, const std::vector<qint64>& rows, size_t from);
    // Reads rows[from, end) of the set, in set order, through kept statements of these columns
    // (rowid first; "SELECT ... FROM tblMain WHERE "): rows close together (the whole book, a
    // dense result) as one stretch of the table, the rows between that are not in the set passed
    // over; others by their rowids, batch a statement, a short batch repeating its last rowid.
    // onRow gets the statement on each row of the set.
    void readRows(sqlite3* db, const std::vector<qint64>& rows, size_t from, size_t end, const std::string& columns,
                  size_t batch, const std::function<void(const Statement&, qint64 rowid)>& onRow);
    static constexpr size_t kFirstAhead = 6;
    size_t aheadSize = 0;
    size_t walkReads = 0;  // read-aheads since the last row read outside a walk

    // The statements of the searches whose text depends only on the kind of search (the
    // conditions of LIKE tests go to book_condition, not into the SQL), kept prepared. They are
    // reset after every use, so that none holds the file.
    std::vector<std::pair<std::string, std::unique_ptr<Statement>>> kept;
    static constexpr size_t kKept = 16;

    Statement& keptStatement(sqlite3* db, const std::string& sql)
    {
        for (auto& [text, statement] : kept) {
            if (text == sql)
                return *statement;
        }
        if (kept.size() >= kKept)
            kept.erase(kept.begin());
        kept.emplace_back(sql, std::make_unique<Statement>(db, sql));
        return *kept.back().second;
    }
    // After a failure the statement is prepared afresh the next time (the file may have changed
    // under it, a table renamed, say).
    void forget(const Statement& statement)
    {
        kept.erase(std::remove_if(kept.begin(), kept.end(),
                                  [&](const auto& entry) { return entry.second.get() == &statement; }),
                   kept.end());
    }

    bool isUtf8File(sqlite3* db)
    {
        if (!utf8File) {
            Statement st(db, "PRAGMA encoding");
            utf8File = st.step() && st.column(0).toString().compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
        }
        return *utf8File;
    }
    // Changes whenever another connection has written to the file.
    qint64 currentDataVersion(sqlite3* db)
    {
        if (!version)
            version = std::make_unique<Statement>(db, "PRAGMA data_version");
        version->reset();
        const qint64 v = version->step() ? version->int64(0) : -1;
        version->reset();
        return v;
    }
};

// One use of a kept statement: reset when it ends, and forgotten when it ends in a failure.
class RecordSet::KeptUse {
public:
    KeptUse(Statement& statement, Fast* keeper) : m_statement(statement), m_keeper(keeper) {}
    ~KeptUse()
    {
        m_statement.reset();
        if (m_keeper && !m_done)
            m_keeper->forget(m_statement);
    }
    KeptUse(const KeptUse&) = delete;
    KeptUse& operator=(const KeptUse&) = delete;
    void done() const { m_done = true; }

private:
    Statement& m_statement;
    Fast* m_keeper;
    mutable bool m_done = false;
};

void RecordSet::Fast::readAhead(sqlite3* db, const std::vector<qint64>& rows, size_t from)
{
    const size_t size = walkReads == 0 ? kFirstAhead : std::min(kAhead, 2 * aheadSize);
    aheadSize = size;
    ++walkReads;
    // The rows taken so far stay, the oldest given up beyond kAhead: a page composition returns
    // to its first row when it is done.
    if (ahead.size() > kAhead)
        ahead.erase(ahead.begin(), ahead.end() - std::ptrdiff_t(kAhead));
    const size_t count = std::min(size, rows.size() - std::min(from, rows.size()));
    if (count == 0)
        return;
    readRows(db, rows, from, from + count,
             "SELECT rowid, \"ID\", \"roman\", \"page\", \"body\", \"note\" FROM tblMain WHERE ", size,
             [this](const Statement& st, qint64 rowid) {
                 AheadRow row;
                 row.rowid = rowid;
                 for (int i = 0; i < 5; ++i)
                     row.values[i] = i == 3 ? keptBody(st, i + 1, &row.bodyCut) : st.column(i + 1);
                 ahead.push_back(std::move(row));
             });
}

void RecordSet::Fast::readRows(sqlite3* db, const std::vector<qint64>& rows, size_t from, size_t end,
                               const std::string& columns, size_t batch,
                               const std::function<void(const Statement&, qint64 rowid)>& onRow)
{
    if (from >= end)
        return;
    const auto read = [&](Statement& st, size_t next, size_t stop) {
        const KeptUse use(st, this);
        while (next < stop && st.step()) {
            const qint64 rowid = st.int64(0);
            while (next < stop && rows[next] < rowid)
                ++next;
            if (next == stop || rows[next] != rowid)
                continue;
            ++next;
            onRow(st, rowid);
        }
        use.done();
    };
    const qint64 first = rows[from];
    const qint64 last = rows[end - 1];
    if (quint64(last - first) < 2 * (end - from)) {
        Statement& st = keptStatement(db, columns + "rowid >= ?1 AND rowid <= ?2 ORDER BY rowid");
        sqlite3_bind_int64(st.get(), 1, first);
        sqlite3_bind_int64(st.get(), 2, last);
        read(st, from, end);
        return;
    }
    std::string sql = columns + "rowid IN (";
    for (size_t i = 0; i < batch; ++i)
        sql += i == 0 ? "?" : ", ?";
    sql += ") ORDER BY rowid";
    for (size_t chunk = from; chunk < end; chunk += batch) {
        const size_t stop = std::min(end, chunk + batch);
        Statement& st = keptStatement(db, sql);
        for (size_t i = 0; i < batch; ++i)
            sqlite3_bind_int64(st.get(), int(i) + 1, rows[std::min(chunk + i, stop - 1)]);
        read(st, chunk, stop);
    }
}

RecordSet::RecordSet(BookDatabase& db) : m_db(db), m_fast(std::make_unique<Fast>()) {}

RecordSet::~RecordSet() = default;

bool RecordSet::isWholeBook() const
{
    return m_source.trimmed().compare(kWholeBook, Qt::CaseInsensitive) == 0;
}

void RecordSet::beforeMove()
{
    if (m_beforeMove)
        m_beforeMove();
}

void RecordSet::reposition()
{
    m_current.rowid = -2;  // read afresh on the next field access
    if (m_reposition)
        m_reposition();
}

namespace {

// Reads the rowid, ID and page of each row a statement gives, appending them; a key stops being
// usable (for lookups in memory) at its first value that is not a whole number.
void readRowList(Statement& st, std::vector<qint64>& rows, std::vector<qint64> (&keys)[2], bool (&keysUsable)[2])
{
    while (st.step()) {
        rows.push_back(st.int64(0));
        for (int k = 0; k < 2; ++k) {
            if (!keysUsable[k])
                continue;
            if (st.type(1 + k) == SQLITE_INTEGER)
                keys[k].push_back(st.int64(1 + k));
            else
                keysUsable[k] = false;
        }
    }
}

}  // namespace

void RecordSet::Refresh()
{
    m_fast->keysJustChecked = false;
    Condition condition;
    try {
        condition = translateRecordSource(m_source);
    } catch (const CriteriaError& e) {
        throw DbError(e.what());
    }
    // The ID and page of every row come along (they stand before the texts in a row, so reading
    // them costs next to nothing); a condition of LIKE tests is evaluated here on the texts.
    const std::optional<TextCondition> text = TextCondition::of({&condition});
    const SqlCondition plain = text ? SqlCondition() : condition.toSql();
    // The whole book is read in two parts: the rows of the first page come now, the rest when
    // they are needed (see completeRows), so that the first page of a large book does not wait
    // for the list of all its rows.
    const bool wholeTable = !text && plain.sql.empty();
    std::string sql = "SELECT rowid, \"ID\", \"page\" FROM tblMain";
    if (text)
        sql += " WHERE " + conditionCall(*text);
    else if (!plain.sql.empty())
        sql += " WHERE " + plain.sql;
    sql += " ORDER BY rowid";
    if (wholeTable)
        sql += " LIMIT " + std::to_string(kFirstRows);

    std::vector<qint64> rows;
    std::vector<qint64> keys[2];
    bool keysUsable[2];
    qint64 lastRowId = -1;
    {
        std::optional<ConditionInForce> inForce;
        // The whole table and the conditions of LIKE tests make statements of a few fixed texts.
        std::optional<Statement> own;
        Statement& st = text || plain.sql.empty() ? m_fast->keptStatement(m_db.handle(), sql)
                                                  : own.emplace(m_db.handle(), sql);
        const KeptUse use(st, own ? nullptr : m_fast.get());
        if (!text)
            st.bindAll(plain.params);
        // Looked up in memory only where the engine would compare whole numbers too: a field of
        // integer affinity that holds nothing but whole numbers.
        for (int k = 0; k < 2; ++k) {
            const char* declared = st.declaredType(1 + k);
            keysUsable[k] = declared && QByteArray(declared).toUpper().contains("INT");
        }
        if (text)
            inForce.emplace(m_db.conditionSlot(), *text, m_fast->isUtf8File(m_db.handle()));
        readRowList(st, rows, keys, keysUsable);
        use.done();
        // The rows the rest of the list may hold end with the last row of the table now: rows
        // another program adds later are not part of this set, as they would not be had the whole
        // list been read now.
        if (wholeTable && rows.size() == size_t(kFirstRows)) {
            bool failed = false;
            lastRowId = singleValue(m_db.handle(), "SELECT max(rowid) FROM tblMain", &failed).value_or(-1);
            if (failed)
                throw DbError(sqlite3_errmsg(m_db.handle()), sqlite3_errcode(m_db.handle()));
        }
    }
    for (int k = 0; k < 2; ++k) {
        m_fast->keysUsable[k] = keysUsable[k];
        m_fast->setKeys(k, keysUsable[k] ? std::move(keys[k]) : std::vector<qint64>());
    }
    m_fast->dataVersion = m_fast->currentDataVersion(m_db.handle());
    beforeMove();
    m_complete = rows.empty() || lastRowId <= rows.back();
    m_lastRowId = lastRowId;
    m_rows = std::move(rows);
    m_sourceCondition = std::move(condition);
    m_pos = 0;
    m_followsSearch = false;
    reposition();
}

void RecordSet::completeRows()
{
    readRest();
}

bool RecordSet::completeRowsStep(int count)
{
    readRest(qMax(1, count));
    return m_complete;
}

void RecordSet::readRest(int limit) const
{
    if (m_complete)
        return;
    std::vector<qint64> rows;
    std::vector<qint64> keys[2];
    bool keysUsable[2] = {m_fast->keysUsable[0], m_fast->keysUsable[1]};
    Statement& st = m_fast->keptStatement(
        m_db.handle(),
        "SELECT rowid, \"ID\", \"page\" FROM tblMain WHERE rowid > ?1 AND rowid <= ?2 ORDER BY rowid LIMIT ?3");
    const KeptUse use(st, m_fast.get());
    sqlite3_bind_int64(st.get(), 1, m_rows.back());
    sqlite3_bind_int64(st.get(), 2, m_lastRowId);
    sqlite3_bind_int(st.get(), 3, limit);  // a negative limit: no limit
    readRowList(st, rows, keys, keysUsable);
    use.done();
    m_rows.insert(m_rows.end(), rows.begin(), rows.end());
    for (int k = 0; k < 2; ++k) {
        m_fast->keysUsable[k] = keysUsable[k];
        if (keysUsable[k])
            m_fast->appendKeys(k, keys[k]);
        else
            m_fast->setKeys(k, {});
    }
    // Whole once a read without limit, or one that found fewer rows than it could take, has
    // reached the end; or when the last row read is the last the list can hold.
    m_complete = limit < 0 || rows.size() < size_t(limit) || m_rows.back() >= m_lastRowId;
}

int RecordSet::rowsUpTo(int pos) const
{
    if (!m_complete && pos >= int(m_rows.size())) {
        try {
            readRest();
        } catch (const std::exception&) {
        }
    }
    return int(m_rows.size());
}

void RecordSet::moveTo(int pos)
{
    m_fast->keysJustChecked = false;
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
    completeRows();
    moveTo(m_rows.empty() ? 0 : int(m_rows.size()) - 1);
}

void RecordSet::MoveNext()
{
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
    find(criteria, 0, Direction::Forward, true);
}

void RecordSet::FindLast(const QString& criteria)
{
    find(criteria, 0, Direction::Backward, true);
}

void RecordSet::FindNext(const QString& criteria)
{
    find(criteria, currentRowId(), Direction::Forward, false);
}

void RecordSet::FindPrevious(const QString& criteria)
{
    find(criteria, currentRowId(), Direction::Backward, false);
}

void RecordSet::find(const QString& criteria, qint64 fromRowId, Direction dir, bool fromEnd)
{
    m_fast->keysJustChecked = false;
    const Condition condition = translateCriterion(criteria);
    // A search may land anywhere in the set, and its position is counted in the whole list.
    completeRows();
    // Before the first row every row comes after the position and none before it; past the last
    // row the other way round. (Said so rather than with the smallest or largest rowid as the
    // position, which would leave out a row of that very number.)
    bool noneThere = false;
    if (!fromEnd && !hasCurrent()) {
        if ((m_pos < 0) == (dir == Direction::Forward))
            fromEnd = true;
        else
            noneThere = true;
    }

    std::optional<qint64> found;
    if (!noneThere && !findByKey(condition, dir, fromEnd, found)
        && !findByText(condition, fromRowId, dir, fromEnd, found)) {
        // The record set's rows are in rowid order, so the next match is the first row past the
        // current one that satisfies both the criterion and the record source; SQLite stops there.
        const SqlCondition criterion = condition.toSql();
        std::string sql = "SELECT rowid FROM tblMain WHERE (" + criterion.sql + ")";
        const int offset = int(criterion.params.size());
        // The source's parameters are numbered on from the criterion's.
        const SqlCondition source = m_sourceCondition.toSql(offset + 1);
        if (!source.sql.empty())
            sql += " AND (" + source.sql + ")";
        const int rowParam = offset + int(source.params.size()) + 1;
        if (!fromEnd) {
            sql += dir == Direction::Forward ? " AND rowid > ?" : " AND rowid < ?";
            sql += std::to_string(rowParam);
        }
        sql += dir == Direction::Forward ? " ORDER BY rowid LIMIT 1" : " ORDER BY rowid DESC LIMIT 1";

        Statement st(m_db.handle(), sql);
        st.bindAll(criterion.params);
        st.bindAll(source.params, offset + 1);
        if (!fromEnd)
            st.bind(rowParam, QVariant(qlonglong(fromRowId)));
        if (st.step())
            found = st.int64(0);
    }

    beforeMove();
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
        m_noMatch = true;
    }
    reposition();
}

bool RecordSet::findByKey(const Condition& condition, Direction dir, bool fromEnd, std::optional<qint64>& found)
{
    const auto key = condition.keyEquality();
    if (!key || !m_fast->keysUsable[key->first])
        return false;
    const std::vector<qint64>& values = m_fast->keys[key->first];
    // After another program has written to the file, only the file itself can answer.
    if (values.size() != m_rows.size() || m_fast->currentDataVersion(m_db.handle()) != m_fast->dataVersion)
        return false;
    m_fast->keysJustChecked = true;
    const int n = int(m_rows.size());
    const bool forward = dir == Direction::Forward;
    // The first row looked at: the one after (before) the current row, or the end of the set the
    // search starts from.
    const int start = forward ? (fromEnd ? 0 : (hasCurrent() ? m_pos + 1 : (m_pos < 0 ? 0 : n)))
                              : (fromEnd ? n - 1 : (hasCurrent() ? m_pos - 1 : (m_pos < 0 ? -1 : n - 1)));
    if (m_fast->ascending(key->first)) {
        // The first (or last) row at or after (before) the start that holds the key.
        const auto begin = values.begin();
        if (forward) {
            const auto it = std::lower_bound(begin + std::min(start, n), values.end(), key->second);
            if (it != values.end() && *it == key->second)
                found = m_rows[size_t(it - begin)];
        } else {
            const auto it = std::upper_bound(begin, begin + std::max(start + 1, 0), key->second);
            if (it != begin && *(it - 1) == key->second)
                found = m_rows[size_t(it - 1 - begin)];
        }
        return true;
    }
    for (int i = start; forward ? i < n : i >= 0; forward ? ++i : --i) {
        if (values[size_t(i)] == key->second) {
            found = m_rows[size_t(i)];
            break;
        }
    }
    return true;
}

std::optional<std::optional<qint64>> RecordSet::firstPageHeld(qint64 first, qint64 last)
{
    completeRows();
    const std::vector<qint64>& pages = m_fast->keys[1];
    // Right after a search the keys answered, the file has just been found unchanged; asking it
    // again would cost more than the answer.
    const bool current = std::exchange(m_fast->keysJustChecked, false)
                         || m_fast->currentDataVersion(m_db.handle()) == m_fast->dataVersion;
    if (!m_fast->keysUsable[1] || pages.size() != m_rows.size() || !current)
        return std::nullopt;
    std::optional<qint64> held;
    if (m_fast->ascending(1)) {
        const auto it = std::lower_bound(pages.begin(), pages.end(), first);
        if (it != pages.end() && *it <= last)
            held = *it;
    } else {
        for (const qint64 page : pages) {
            if (page >= first && page <= last && (!held || page < *held))
                held = page;
        }
    }
    return held;
}

bool RecordSet::findByText(const Condition& condition, qint64 fromRowId, Direction dir, bool fromEnd,
                           std::optional<qint64>& found)
{
    // The criterion and the record source as one condition, as the engine's statement joins them.
    const std::optional<TextCondition> text = TextCondition::of({&condition, &m_sourceCondition});
    if (!text)
        return false;
    std::string sql = "SELECT rowid FROM tblMain WHERE " + conditionCall(*text);
    if (!fromEnd)
        sql += dir == Direction::Forward ? " AND rowid > ?1" : " AND rowid < ?1";
    sql += dir == Direction::Forward ? " ORDER BY rowid LIMIT 1" : " ORDER BY rowid DESC LIMIT 1";

    Statement& st = m_fast->keptStatement(m_db.handle(), sql);
    const KeptUse use(st, m_fast.get());
    if (!fromEnd)
        st.bind(1, QVariant(qlonglong(fromRowId)));
    const ConditionInForce inForce(m_db.conditionSlot(), *text, m_fast->isUtf8File(m_db.handle()));
    if (st.step())
        found = st.int64(0);
    use.done();
    return true;
}

void RecordSet::forEachRow(int from, int to, const std::function<void(const RowTexts&)>& onRow)
{
    completeRows();
    from = std::max(from, 0);
    to = std::min(to, int(m_rows.size()));
    if (from >= to)
        return;
    // The record source's condition as the searches evaluate it.
    const std::optional<TextCondition> text = TextCondition::of({&m_sourceCondition});
    std::string sql = "SELECT rowid, \"body\", \"note\" FROM tblMain WHERE ";
    SqlCondition source;
    if (text) {
        sql += conditionCall(*text) + " AND ";
    } else {
        source = m_sourceCondition.toSql(1);
        if (!source.sql.empty())
            sql += "(" + source.sql + ") AND ";
    }
    const int bounds = int(source.params.size()) + 1;
    sql += "rowid >= ?" + std::to_string(bounds) + " AND rowid <= ?" + std::to_string(bounds + 1) + " ORDER BY rowid";
    Statement st(m_db.handle(), sql);
    st.bindAll(source.params);
    st.bind(bounds, QVariant(qlonglong(m_rows[size_t(from)])));
    st.bind(bounds + 1, QVariant(qlonglong(m_rows[size_t(to - 1)])));
    const bool utf8File = m_fast->isUtf8File(m_db.handle());
    std::optional<ConditionInForce> inForce;
    if (text)
        inForce.emplace(m_db.conditionSlot(), *text, utf8File);
    size_t next = size_t(from);
    RowTexts row;
    while (st.step()) {
        row.rowid = st.int64(0);
        // A row the file gained since the last Refresh is not part of the set.
        while (next < size_t(to) && m_rows[next] < row.rowid)
            ++next;
        if (next == size_t(to))
            break;
        if (m_rows[next] != row.rowid)
            continue;
        for (int i = 0; i < 2; ++i)
            row.texts[i] = columnText(st.get(), i + 1, utf8File);
        onRow(row);
    }
}

QVariant RecordSet::Bookmark() const
{
    if (!hasCurrent())
        throw DbError("No current record.");
    return QVariant(qlonglong(m_rows[size_t(m_pos)]));
}

void RecordSet::setBookmark(const QVariant& bookmark)
{
    bool ok = false;
    const qint64 rowid = bookmark.toLongLong(&ok);
    if (ok && !m_complete && (m_rows.empty() || rowid > m_rows.back()))
        completeRows();
    const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), rowid);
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
    if (m_current.rowid == rowid)
        return;
    // A walk (a page composition, the headers index) reads many rows one after the other; each
    // read of its own would take and give back the file's lock. So during a walk the rows ahead
    // are read together, in one go, and the walk takes them from there.
    if (walking()) {
        if (m_fast->takeAhead(rowid, m_current.values, &m_current.bodyCut)) {
            m_current.rowid = rowid;
            return;
        }
        m_fast->readAhead(m_db.handle(), m_rows, size_t(m_pos));
        if (m_fast->takeAhead(rowid, m_current.values, &m_current.bodyCut)) {
            m_current.rowid = rowid;
            return;
        }
    } else {
        m_fast->ahead.clear();
        m_fast->walkReads = 0;
    }
    // Every move reads a row, so the statement is prepared once.
    if (!m_fast->row)
        m_fast->row = std::make_unique<Statement>(
            m_db.handle(), "SELECT \"ID\", \"roman\", \"page\", \"body\", \"note\" FROM tblMain WHERE rowid = ?1");
    Statement& st = *m_fast->row;
    st.reset();
    st.bind(1, QVariant(qlonglong(rowid)));
    const bool there = st.step();
    if (there) {
        for (int i = 0; i < 5; ++i)
            m_current.values[i] = i == 3 ? keptBody(st, i, &m_current.bodyCut) : st.column(i);
    }
    st.reset();
    if (!there)
        throw DbError("The record has been deleted.");
    m_current.rowid = rowid;
    // The row read outside a walk is where the next walk (a page composition after a move)
    // begins and returns to.
    if (!walking()) {
        Fast::AheadRow row;
        row.rowid = rowid;
        for (int i = 0; i < 5; ++i)
            row.values[i] = m_current.values[i];
        row.bodyCut = m_current.bodyCut;
        m_fast->ahead.push_back(std::move(row));
    }
}

QVariant RecordSet::field(const QString& name) const
{
    const QStringList& fields = bookFields();
    for (int i = 0; i < 5; ++i) {
        if (name.compare(fields[i], Qt::CaseInsensitive) == 0) {
            loadCurrent();
            if (i == 3 && m_current.bodyCut)
                return wholeBody();
            return m_current.values[i];
        }
    }
    throw DbError("Item not found in this collection: " + name.toStdString());
}

std::vector<RecordSet::Opening> RecordSet::openings(int from, int count, int chars) const
{
    std::vector<Opening> result;
    const int known = rowsUpTo(from + count - 1);
    const size_t first = size_t(std::max(0, from));
    const size_t end = std::min(size_t(known), first + size_t(std::max(0, count)));
    if (first >= end)
        return result;
    result.reserve(end - first);
    // Two characters beyond what is shown tell whether the opening ends where the body does, or
    // with blanks that the body's own end might trim.
    const int take = chars + 2;
    constexpr size_t kChunk = 64;
    // The body as it is stored, of which only the opening is made into a text: trimmed and cut by
    // SQLite (ltrim, substr), every body would be copied whole and counted out character by
    // character first.
    const std::string columns = "SELECT rowid, \"ID\", \"page\", \"body\" FROM tblMain WHERE ";
    m_fast->readRows(m_db.handle(), m_rows, first, end, columns, kChunk, [&](const Statement& st, qint64 rowid) {
        Opening row;
        row.rowid = rowid;
        row.id = st.column(1);
        row.page = st.column(2);
        const int type = sqlite3_column_type(st.get(), 3);
        if (type == SQLITE_NULL) {
            row.body = QVariant();
        } else if (type == SQLITE_TEXT) {
            const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 3));
            const qsizetype size = sqlite3_column_bytes(st.get(), 3);
            qsizetype lead = 0;
            while (lead < size && bytes[lead] == ' ')
                ++lead;
            // No character takes more than four bytes, nor an invalid byte more than one
            // character; the cut falls at the start of a character.
            qsizetype cut = std::min(size, lead + 4 * qsizetype(take));
            for (int back = 0; back < 3 && cut < size && cut > lead && (uchar(bytes[cut]) & 0xC0) == 0x80; ++back)
                --cut;
            QString text = QString::fromUtf8(bytes + lead, cut - lead);
            // The first `take` characters, a surrogate pair counting as one.
            qsizetype units = 0;
            for (int n = 0; n < take && units < text.size(); ++n)
                units += text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate()
                             ? 2
                             : 1;
            text.truncate(units);
            const QVariant opening = text.isEmpty() ? QVariant() : QVariant(text);
            qsizetype characters = 0;
            // (Read only: the opening shares the text, which a writable walk would copy.)
            for (const QChar c : std::as_const(text))
                characters += c.isLowSurrogate() ? 0 : 1;
            // The whole body after its leading blanks, or an opening that holds a letter at or
            // beyond the last place shown, so that no trimming of the end reaches into it.
            const qsizetype lastShown = qsizetype(chars) - 1;
            bool known = characters < take && cut == size;
            for (qsizetype i = lastShown; !known && i < text.size(); ++i)
                known = text.at(i) != QLatin1Char(' ');
            if (known)
                row.body = opening;
        }
        result.push_back(std::move(row));
    });
    return result;
}

QString RecordSet::bodyStart(qsizetype length) const
{
    loadCurrent();
    if (m_current.bodyCut && length > kBodyKept)
        return wholeBody().toString().left(length);
    return m_current.values[3].toString().left(length);
}

QVariant RecordSet::rowField(const char* field, qint64 rowid) const
{
    Statement st(m_db.handle(), std::string("SELECT \"") + field + "\" FROM tblMain WHERE rowid = ?1");
    st.bind(1, QVariant(qlonglong(rowid)));
    if (!st.step())
        throw DbError("The record has been deleted.");
    return st.column(0);
}

QVariant RecordSet::wholeBody() const
{
    return rowField("body", m_current.rowid);
}

RecordSet::NoteReplacement RecordSet::replaceNote(qint64 rowid, const QString& note, const QString& expected,
                                                 std::optional<int> busyTimeoutMs)
{
    sqlite3* db = m_db.handle();
    if (busyTimeoutMs)
        sqlite3_busy_timeout(db, *busyTimeoutMs);
    const auto ownTimeout = qScopeGuard([this, db, busyTimeoutMs] {
        if (busyTimeoutMs)
            sqlite3_busy_timeout(db, m_db.busyTimeout());
    });
    auto exec = [db](const char* sql) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DbError(sqlite3_errmsg(db), sqlite3_extended_errcode(db));
    };
    // The write lock is taken before the note is read, so that no other program can write
    // between the comparison and the write. The note is compared as field() reads it, whatever
    // the file keeps (a text, no value, an empty text, a number, bytes), so that the pane's
    // loaded note matches exactly what it was loaded from.
    exec("BEGIN IMMEDIATE");
    NoteReplacement outcome;
    try {
        outcome.stored = rowField("note", rowid).toString();
        if (outcome.stored == expected) {
            Statement write(db, "UPDATE tblMain SET \"note\" = ?1 WHERE rowid = ?2");
            write.bind(1, QVariant(note));
            write.bind(2, QVariant(qlonglong(rowid)));
            write.step();
            outcome.replaced = true;
            outcome.stored = note;
            exec("COMMIT");
        } else {
            exec("ROLLBACK");
        }
    } catch (...) {
        // A failed COMMIT leaves the transaction open.
        if (!sqlite3_get_autocommit(db))
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    noteWritten(rowid, outcome.stored);
    return outcome;
}

QString RecordSet::storedNote(qint64 rowid)
{
    const QString stored = rowField("note", rowid).toString();
    noteWritten(rowid, stored);
    return stored;
}

qint64 RecordSet::dataVersion()
{
    return m_fast->currentDataVersion(m_db.handle());
}

// The rows kept in memory hold the note the file holds now.
void RecordSet::noteWritten(qint64 rowid, const QString& note)
{
    const QVariant stored = note.isEmpty() ? QVariant() : QVariant(note);
    if (m_current.rowid == rowid)
        m_current.values[4] = stored;
    for (Fast::AheadRow& row : m_fast->ahead) {
        if (row.rowid == rowid)
            row.values[4] = stored;
    }
}

}  // namespace core
