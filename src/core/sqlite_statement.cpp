/*
 * Helpers on a raw connection that hand failures back as text or a flag, where Statement throws
 * DbError.
 */
#include "core/sqlite_statement.h"

namespace core {

QString sqliteError(sqlite3* db)
{
    return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
}

std::optional<qint64> singleValue(sqlite3* db, const char* sql, bool* failed)
{
    sqlite3_stmt* st = nullptr;
    std::optional<qint64> value;
    const int prepared = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const int rc = prepared == SQLITE_OK ? sqlite3_step(st) : prepared;
    if (rc == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
        value = sqlite3_column_int64(st, 0);
    // No row and a null value also give an empty result, but only an error sets failed.
    if (failed)
        *failed = rc != SQLITE_ROW && rc != SQLITE_DONE;
    sqlite3_finalize(st);
    return value;
}

}  // namespace core
