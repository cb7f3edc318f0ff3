#pragma once
// The criteria and query dialect in which the tools write their conditions:
//   a criterion is a condition over the row's fields as in an SQL WHERE clause;
//   a query is "SELECT * FROM tblMain WHERE" followed by a condition.
// Conditions use =, <>, <, >, <=, >= with a number or a quoted text and LIKE with a quoted
// pattern; text literals are in single or double quotes (a quote inside is doubled); conditions
// join with AND, OR (AND binds more strongly), NOT and parentheses. Keywords and field names are
// matched in any letter case. Comparisons of text ignore letter case.
//
// The dialect is translated into SQLite SQL in which every literal is a bound parameter and every
// field is a quoted column name, so no text inside a literal can change the condition.

#include <QString>
#include <QVariant>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

// A criterion or query that the dialect does not accept. what() is the description shown to the
// reader.
class CriteriaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct SqlCondition {
    // UTF-8, e.g. (("body" LIKE ?1) AND ("ID" = ?2)). It holds no literal text, so a "?" in it
    // is always a parameter marker and the markers can be renumbered textually.
    std::string sql;
    std::vector<QVariant> params; // values for ?1, ?2 ... : qint64, double or QString
};

// The field names of tblMain as stored: ID, roman, page, body, note.
const QStringList& bookFields();

// Translates a criterion. Throws CriteriaError.
SqlCondition translateCriterion(const QString& criterion);

// For a record source: empty SqlCondition (sql empty) for "tblMain" (any letter case, surrounding
// blanks ignored); for "SELECT * FROM tblMain WHERE <condition>" the translated condition.
// Throws CriteriaError for anything else.
SqlCondition translateRecordSource(const QString& recordSource);

// A text literal of the dialect: the text between single quotes, every single quote doubled.
QString quoteLiteral(const QString& text);

// field LIKE '*text*' with text as a safe literal; its "*", "?", "#" and brackets keep their
// pattern meanings.
QString containsCriterion(const QString& field, const QString& text);

}  // namespace app
