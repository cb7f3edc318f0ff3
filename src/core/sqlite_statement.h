#pragma once
// The SQLite statement as the book file and its record set use it: prepared, bound, stepped and
// finalized by one object, every failure thrown as DbError. Kept inline: a search steps and reads
// its statements for every row of the book.

#include "core/db_error.h"

#include <QString>
#include <QVariant>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace core {

// The failure of a statement that the book file's guard against runaway statements stopped.
inline constexpr const char* kRunawayMessage =
    "The book database was stopped: it ran far longer than a search of the whole book needs. The book "
    "file may hold more than the book's sections.";

// A prepared statement that finalizes itself.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) : m_db(db)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), int(sql.size()), &m_st, nullptr) != SQLITE_OK)
            throw DbError(sqlite3_errmsg(db), sqlite3_errcode(db));
    }
    ~Statement() { sqlite3_finalize(m_st); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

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
                rc = sqlite3_bind_text(m_st, index, u.constData(), int(u.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK)
            throw DbError(sqlite3_errmsg(m_db), rc);
    }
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
        // The program never interrupts a statement itself: only the guard against runaway
        // statements does (BookDatabase::RunawayGuard).
        if ((rc & 0xFF) == SQLITE_INTERRUPT)
            throw DbError(kRunawayMessage, rc);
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
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_st, i));
            const QString s = QString::fromUtf8(text, sqlite3_column_bytes(m_st, i));
            return s.isEmpty() ? QVariant() : QVariant(s);
        }
        }
    }
    qint64 int64(int i) const { return sqlite3_column_int64(m_st, i); }
    int type(int i) const { return sqlite3_column_type(m_st, i); }
    const char* declaredType(int i) const { return sqlite3_column_decltype(m_st, i); }
    // Ready for another run; also ends the read the last step began, so that a statement kept for
    // reuse never holds the file.
    void reset()
    {
        sqlite3_reset(m_st);
        sqlite3_clear_bindings(m_st);
    }
    sqlite3_stmt* get() const { return m_st; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

// The engine's description of the connection's last failure.
QString sqliteError(sqlite3* db);

// One value of a statement that gives one row; nothing when it gives none or fails.
std::optional<qint64> singleValue(sqlite3* db, const char* sql, bool* failed = nullptr);

}  // namespace core
