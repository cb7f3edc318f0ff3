#include "core/book_computed_parts.h"

#include <sqlite3.h>

namespace core {

namespace {

// The first row's two texts of a query, or nothing; the engine's message when it fails.
struct Found {
    bool failed = false;
    QString error;
    QString first;
    QString second;
};

Found firstRow(sqlite3* db, const char* sql)
{
    Found found;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        found.first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        found.second = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    } else if (rc != SQLITE_DONE) {
        found.failed = true;
        found.error = QString::fromUtf8(sqlite3_errmsg(db));
    }
    sqlite3_finalize(st);
    return found;
}

}  // namespace

QString computedPartProblem(sqlite3* db)
{
    // hidden: 2 for a field computed when read, 3 for one computed and stored at every write.
    const Found generated =
        firstRow(db, "SELECT name, hidden FROM pragma_table_xinfo('tblMain') WHERE hidden IN (2, 3) ORDER BY cid");
    if (generated.failed)
        return generated.error;
    if (!generated.first.isEmpty())
        return QStringLiteral("the table tblMain has a field computed from the others (%1), which this program "
                              "does not compute")
            .arg(generated.first);
    // An index entry whose column is -2 is an expression; a partial index has a condition.
    const Found index = firstRow(db,
                                 "SELECT il.name, il.partial FROM pragma_index_list('tblMain') AS il "
                                 "WHERE il.partial OR EXISTS (SELECT 1 FROM pragma_index_xinfo(il.name) "
                                 "WHERE cid = -2) ORDER BY il.name");
    if (index.failed)
        return index.error;
    if (!index.first.isEmpty())
        return (index.second == QLatin1String("1")
                    ? QStringLiteral("the table tblMain has an index with a condition (%1), which this program does "
                                     "not compute")
                    : QStringLiteral("the table tblMain has an index on an expression (%1), which this program does "
                                     "not compute"))
            .arg(index.first);
    return {};
}

}  // namespace core
