/*
 * Turns search criteria given as text into SQL conditions for SQLite with numbered parameters. A
 * criterion passes through tokenize, which cuts it into tokens closed by an End token, and then
 * through Translator, which walks them once and collects the bound values while it builds the SQL.
 * A record source is first reduced to its WHERE part, if it has one, and then takes the same path.
 * Numbers and quoted texts leave as parameters, field names in the spelling of bookFields. Input
 * that cannot be read ends in a CriteriaError thrown by fail, so no partial result is returned.
 */
#include "app/criteria.h"

#include <QRegularExpression>
#include <QStringList>

namespace app {
namespace {

enum class Tok { Field, Number, Text, Compare, Like, Not, And, Or, Open, Close, End };

// A default Token is the End token; tokenize relies on this when it closes its list.
struct Token {
    Tok kind = Tok::End;
    QString text;     // as written; for Text the value; for keywords in upper case
    QString op;       // Compare: the SQL operator
    QVariant number;  // Number: qint64 or double
    qsizetype pos = 0;
};

QString shown(const Token& t)
{
    switch (t.kind) {
    case Tok::End:
        return QStringLiteral("the end of the criterion");
    default:
        return QLatin1Char('\'') + t.text + QLatin1Char('\'');
    }
}

// Being noreturn lets a function that has a result end in a call to fail with no return after it.
[[noreturn]] void fail(const QString& message)
{
    throw CriteriaError(message.toStdString());
}

// Digits are left out, so a word cannot start with one: 1page is read as a number and refused.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Field names stand in the SQL as identifiers, which cannot be bound as parameters. The spelling
// returned is therefore the one in bookFields, not the one typed: PAGE gives page.
QString storedFieldName(const QString& name)
{
    for (const QString& f : bookFields()) {
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    fail(QStringLiteral("Unknown field name: '%1'").arg(name));
}

// Each pass skips white space, chooses the kind of token from its first character and leaves i
// just past its end. For example, page>=-5 gives Field page, Compare >=, Number -5 and End.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    qsizetype i = 0;
    while (true) {
        while (i < n && s.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        const qsizetype start = i;
        const QChar c = s.at(i);
        Token t;
        t.pos = start;

        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A quote of the same kind is written twice inside; the other kind is plain text.
            QString value;
            ++i;
            bool closed = false;
            while (i < n) {
                // The doubled quote is tested before the closing one, so 'it''s' yields it's
                // instead of ending after it.
                if (s.at(i) == c) {
                    if (i + 1 < n && s.at(i + 1) == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += s.at(i++);
            }
            if (!closed)
                fail(QStringLiteral("Missing closing quote (%1) for the text that starts at "
                                    "position %2")
                         .arg(c)
                         .arg(start + 1));
            t.kind = Tok::Text;
            t.text = value;
        } else if (c.isDigit() || c == QLatin1Char('.')
                   || ((c == QLatin1Char('-') || c == QLatin1Char('+')) && i + 1 < n
                       && (s.at(i + 1).isDigit() || s.at(i + 1) == QLatin1Char('.')))) {
            // A sign belongs to the number only when a digit or a point follows directly. No
            // arithmetic is read: page -1 becomes a field and the number -1, which the parser then
            // refuses.
            ++i;
            while (i < n && s.at(i).isDigit())
                ++i;
            bool decimal = c == QLatin1Char('.');
            if (!decimal && i < n && s.at(i) == QLatin1Char('.')) {
                decimal = true;
                ++i;
            }
            if (decimal) {
                while (i < n && s.at(i).isDigit())
                    ++i;
            }
            const QString written = s.mid(start, i - start);
            // A letter or underscore touching the number makes it invalid, so 12abc and 1e5 are
            // refused rather than split into a number and a word.
            if (i < n && isIdentPart(s.at(i)))
                fail(QStringLiteral("Not a number: '%1'").arg(written + s.at(i)));
            bool ok = false;
            if (decimal) {
                const double d = written.toDouble(&ok);
                t.number = d;
            } else {
                // Whole numbers stay 64-bit integers and do not pass through double, which would
                // round large ones. A value beyond the range of qint64 clears ok and is refused
                // below.
                const qint64 v = written.toLongLong(&ok);
                t.number = v;
            }
            if (!ok)
                fail(QStringLiteral("Not a number: '%1'").arg(written));
            t.kind = Tok::Number;
            t.text = written;
        } else if (isIdentStart(c) || c == QLatin1Char('[')) {
            QString word;
            if (c == QLatin1Char('[')) {
                // Everything up to the first ] is the name, so [like] is a field name here and not
                // the keyword.
                const qsizetype close = s.indexOf(QLatin1Char(']'), i + 1);
                if (close < 0)
                    fail(QStringLiteral("Missing ']' after the field name that starts at "
                                        "position %1")
                             .arg(start + 1));
                word = s.mid(i + 1, close - i - 1).trimmed();
                i = close + 1;
                t.kind = Tok::Field;
                t.text = word;
            } else {
                while (i < n && isIdentPart(s.at(i)))
                    ++i;
                word = s.mid(start, i - start);
                const QString upper = word.toUpper();
                if (upper == QLatin1String("LIKE"))
                    t.kind = Tok::Like;
                else if (upper == QLatin1String("NOT"))
                    t.kind = Tok::Not;
                else if (upper == QLatin1String("AND"))
                    t.kind = Tok::And;
                else if (upper == QLatin1String("OR"))
                    t.kind = Tok::Or;
                else
                    t.kind = Tok::Field;
                t.text = t.kind == Tok::Field ? word : upper;
            }
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            t.kind = c == QLatin1Char('(') ? Tok::Open : Tok::Close;
            t.text = c;
            ++i;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            ++i;
            QString op(c);
            // The longer operator wins: <= is one token. A pair such as =< gives two tokens, and
            // the parser then fails for want of an operand after the first.
            if (i < n) {
                const QChar d = s.at(i);
                if ((c == QLatin1Char('<') && (d == QLatin1Char('>') || d == QLatin1Char('=')))
                    || (c == QLatin1Char('>') && d == QLatin1Char('='))) {
                    op += d;
                    ++i;
                }
            }
            t.kind = Tok::Compare;
            t.text = op;
            t.op = op;
        } else {
            fail(QStringLiteral("Unexpected character '%1' at position %2").arg(c).arg(start + 1));
        }
        out.push_back(t);
    }
    // With End always last, the parser can look at the current token without a bounds check, even
    // when the input was blank.
    Token end;
    end.pos = n;
    out.push_back(end);
    return out;
}

// Recursive descent over the tokens: OR of ANDs of (NOT) comparisons, as SQL reads them. The
// output is fully parenthesised, so its meaning never rests on SQLite's own precedence.
class Translator {
public:
    explicit Translator(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    // orExpr stops at the first token it cannot use, so anything but End after it is left-over
    // input, such as note in page = 1 note. The parameters are moved out at the end, so a
    // Translator serves for one run.
    SqlCondition run()
    {
        if (peek().kind == Tok::End)
            fail(QStringLiteral("The criterion is empty"));
        QString sql = orExpr();
        if (peek().kind != Tok::End)
            fail(QStringLiteral("Unexpected %1 after the end of the condition").arg(shown(peek())));
        SqlCondition result;
        result.sql = (QLatin1Char('(') + sql + QLatin1Char(')')).toStdString();
        result.params = std::move(m_params);
        return result;
    }

private:
    // The index stays in range because End is last and take is called only after the current token
    // was seen to be of another kind.
    const Token& peek() const { return m_tokens[m_pos]; }
    // The reference stays valid after m_pos moves on, since m_tokens is not changed while parsing;
    // operand and comparison rely on that.
    const Token& take() { return m_tokens[m_pos++]; }

    // The loop groups a chain to the left: A OR B OR C becomes ((A) OR (B)) OR (C).
    QString orExpr()
    {
        QString sql = andExpr();
        while (peek().kind == Tok::Or) {
            take();
            sql = QLatin1Char('(') + sql + QStringLiteral(") OR (") + andExpr() + QLatin1Char(')');
        }
        return sql;
    }

    // AND binds tighter than OR because orExpr takes its operands from here: A OR B AND C becomes
    // (A) OR ((B) AND (C)).
    QString andExpr()
    {
        QString sql = notExpr();
        while (peek().kind == Tok::And) {
            take();
            sql = QLatin1Char('(') + sql + QStringLiteral(") AND (") + notExpr() + QLatin1Char(')');
        }
        return sql;
    }

    // NOT covers just the next comparison or parenthesised group: NOT A AND B becomes (NOT (A))
    // AND (B). The call to itself also accepts a repeated NOT.
    QString notExpr()
    {
        if (peek().kind == Tok::Not) {
            take();
            return QStringLiteral("NOT (") + notExpr() + QLatin1Char(')');
        }
        return primary();
    }

    // An opening parenthesis starts again at the lowest level, orExpr, so a group may hold any
    // condition, including further groups.
    QString primary()
    {
        if (peek().kind == Tok::Open) {
            take();
            QString inner = orExpr();
            if (peek().kind != Tok::Close)
                fail(QStringLiteral("Missing ')': found %1").arg(shown(peek())));
            take();
            return QLatin1Char('(') + inner + QLatin1Char(')');
        }
        return comparison();
    }

    struct Operand {
        QString sql;
        bool isText = false;
    };

    // Reads one side of a comparison. The argument only completes the error message, while isText
    // tells comparison whether a quoted text takes part.
    Operand operand(const char* where)
    {
        const Token& t = peek();
        switch (t.kind) {
        case Tok::Field:
            // Resolved here rather than when read, so that a stray word after a complete
            // condition is reported as such.
            take();
            return {QLatin1Char('"') + storedFieldName(t.text) + QLatin1Char('"'), false};
        case Tok::Number:
            take();
            return {bind(t.number), false};
        case Tok::Text:
            take();
            return {bind(t.text), true};
        default:
            fail(QStringLiteral("Expected a field name, a number or a quoted text %1, found %2")
                     .arg(QLatin1String(where), shown(t)));
        }
    }

    // Builds one comparison, with a parameter for each literal: note = 'Abc' becomes "note"
    // COLLATE booknocase = ?1 with Abc as the first parameter. Two fields compared with each other
    // get no COLLATE here.
    QString comparison()
    {
        const Operand left = operand("to compare");
        const Token& op = peek();
        if (op.kind == Tok::Compare) {
            take();
            const Operand right = operand("after the operator");
            // Text comparisons ignore letter case; numbers compare as numbers whatever the
            // collation says.
            const QString collate = (left.isText || right.isText)
                                        ? QStringLiteral(" COLLATE booknocase")
                                        : QString();
            return left.sql + collate + QLatin1Char(' ') + op.op + QLatin1Char(' ') + right.sql;
        }
        bool negated = false;
        // NOT is taken only when LIKE follows, so that the error below can still name it in a case
        // such as page NOT 5. Looking one token ahead stays in range because a NOT always has at
        // least End after it.
        if (op.kind == Tok::Not && m_tokens[m_pos + 1].kind == Tok::Like) {
            take();
            negated = true;
        }
        if (peek().kind == Tok::Like) {
            take();
            const Operand right = operand("after LIKE");
            return left.sql + (negated ? QStringLiteral(" NOT LIKE ") : QStringLiteral(" LIKE "))
                   + right.sql;
        }
        // The token before m_pos is the left operand: operand has taken it, and nothing more is
        // taken on the way here.
        fail(QStringLiteral("Expected =, <>, <, >, <=, >= or LIKE after %1, found %2")
                 .arg(m_tokens[m_pos - 1].text, shown(peek())));
    }

    // SQLite counts parameters from 1, so the size after the push is the number of the value just
    // added. The values must later be bound in the order of this list.
    QString bind(const QVariant& value)
    {
        m_params.push_back(value);
        return QStringLiteral("?%1").arg(m_params.size());
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    std::vector<QVariant> m_params;
};

}  // namespace

// The names a criterion may use; storedFieldName refuses any other. The list is built on the first
// call and lives until the program ends, so the reference may be kept.
const QStringList& bookFields()
{
    static const QStringList fields{QStringLiteral("ID"), QStringLiteral("roman"),
                                    QStringLiteral("page"), QStringLiteral("body"),
                                    QStringLiteral("note")};
    return fields;
}

SqlCondition translateCriterion(const QString& criterion)
{
    return Translator(tokenize(criterion)).run();
}

// Accepts the bare table name or a SELECT * over it, in any letter case. Without a WHERE part the
// result is a default SqlCondition, so no condition is set.
SqlCondition translateRecordSource(const QString& recordSource)
{
    const QString source = recordSource.trimmed();
    if (source.compare(QStringLiteral("tblMain"), Qt::CaseInsensitive) == 0)
        return {};
    // A query over the whole table; the optional trailing ";" is how such texts are often saved.
    static const QRegularExpression query(
        QStringLiteral("^SELECT\\s+\\*\\s+FROM\\s+(?:tblMain|\\[tblMain\\])"
                       "(?:\\s+WHERE(?=[\\s(])(.*?))?\\s*;?$"),
        QRegularExpression::CaseInsensitiveOption
            | QRegularExpression::DotMatchesEverythingOption);
    // The look-ahead wants white space or a parenthesis after WHERE, so WHERE(page = 1) matches
    // and WHEREpage = 1 does not. The lazy group leaves a final semicolon and the blanks before it
    // out of the captured text.
    const QRegularExpressionMatch m = query.match(source);
    if (!m.hasMatch())
        fail(QStringLiteral("Not a query over tblMain: '%1'").arg(source));
    // A WHERE followed by only a blank and a semicolon still captures an empty text. It goes on to
    // translateCriterion and is refused as empty instead of standing for the whole table.
    if (!m.hasCaptured(1))
        return {};
    return translateCriterion(m.captured(1));
}

// Doubles each single quote, which is the form tokenize turns back into one: it's becomes 'it''s'.
QString quoteLiteral(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// The field name goes in as given and is checked only when the criterion is translated. The field
// note with the text it's gives note LIKE '*it''s*'.
QString containsCriterion(const QString& field, const QString& text)
{
    return field + QStringLiteral(" LIKE ") + quoteLiteral(QLatin1Char('*') + text + QLatin1Char('*'));
}

}  // namespace app
