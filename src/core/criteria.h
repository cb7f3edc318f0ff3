#pragma once
// The criteria and query dialect in which the tools write their conditions:
//   a criterion is a condition over the row's fields as in an SQL WHERE clause;
//   a query is "SELECT * FROM tblMain WHERE" followed by a condition.
// Conditions use =, <>, <, >, <=, >= with a number or a quoted text and LIKE with a quoted
// pattern; text literals are in single or double quotes (a quote inside is doubled); conditions
// join with AND, OR (AND binds more strongly), NOT and parentheses. Keywords and field names are
// matched in any letter case. Comparisons of text ignore letter case.
//
// The dialect is read into a condition tree (core/condition.h), which writes SQLite SQL in which
// every literal is a bound parameter and every field is a quoted column name, so no text inside a
// literal can change the condition.

#include "core/condition.h"

#include <QString>
#include <stdexcept>

namespace core {

// A criterion or query that the dialect does not accept. what() is the description shown to the
// reader.
class CriteriaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The field names of tblMain as stored: ID, roman, page, body, note.
const QStringList& bookFields();

// Translates a criterion. Throws CriteriaError.
Condition translateCriterion(const QString& criterion);

// For a record source: the empty condition for "tblMain" (any letter case, surrounding blanks
// ignored); for "SELECT * FROM tblMain WHERE <condition>" the translated condition.
// Throws CriteriaError for anything else.
Condition translateRecordSource(const QString& recordSource);

// A text literal of the dialect: the text between single quotes, every single quote doubled.
QString quoteLiteral(const QString& text);

// field LIKE '*text*' with text as a safe literal; its "*", "?", "#" and brackets keep their
// pattern meanings.
QString containsCriterion(const QString& field, const QString& text);

}  // namespace core
