/*
 * Builds the SQL text of a query, one test of the body for each text in use, and the message that
 * reports how many sections it found.
 */
#include "core/search/query_text.h"

#include "core/criteria.h"
#include "core/text.h"

namespace core::search {

QString MakeSQLString(const QueryTextArray& texts, const QueryJoinArray& joins)
{
    if (texts[0].isEmpty())
        return QString();
    const QString body = QStringLiteral("body");
    QString sql = QStringLiteral("SELECT * FROM tblMain WHERE ") + core::containsCriterion(body, texts[0]);
    // Join k belongs to text k + 1, the one after it. With texts "a", "", "b" and joins "OR",
    // "AND", the OR is dropped with the empty text and the condition is the test for a AND the
    // test for b.
    for (size_t k = 0; k < joins.size(); ++k) {
        const QString& text = texts[k + 1];
        if (text.isEmpty())
            continue;
        // A join box only ever offers these two; anything else would change the condition.
        const QString join = joins[k] == QLatin1String("OR") ? QStringLiteral("OR") : QStringLiteral("AND");
        sql += QLatin1Char(' ') + join + QLatin1Char(' ') + core::containsCriterion(body, text);
    }
    return sql;
}

QString numberFoundMessage(int count)
{
    const QString crlf = core::kCrLf;
    return QStringLiteral("Query Results:") + crlf + crlf + QStringLiteral("There were") + QLatin1Char(' ')
           + QString::number(count) + QStringLiteral(" paragraph/sections found.") + crlf + crlf
           + QStringLiteral("To see a nice list of their headers choose the VIEW menu then the HEADERS INDEX option.");
}

}  // namespace core::search
