/*
 * Translates the criteria and record sources of the query dialect into Condition trees. A record
 * source goes through SourceReader, which cuts out the text after WHERE; that text, like a
 * criterion given directly, is split by tokenize and read by Translator, which adds nodes from the
 * leaves up and sets the root last. Any text that doesn't fit ends in fail, which throws
 * CriteriaError, so no half-built tree gets out. quoteLiteral and containsCriterion work the other
 * way and write criteria that the tokenizer can read back.
 */
#include "core/criteria.h"

#include <string_view>
#include <QStringList>

namespace core {
namespace {

enum class Tok { Field, Number, Text, Compare, Like, Not, And, Or, Open, Close, End };

struct Token {
    Tok kind = Tok::End;
    QString text;     // as written; for Text the value; for keywords in upper case
    QString op;       // Compare: the SQL operator
    QVariant number;  // Number: qint64 or double
    qsizetype pos = 0;
};

// The end token carries no text, so it is named in words instead of being shown as an empty pair
// of quotes.
QString shown(const Token& t)
{
    switch (t.kind) {
    case Tok::End:
        return QStringLiteral("the end of the criterion");
    default:
        return QLatin1Char('\'') + t.text + QLatin1Char('\'');
    }
}

// Marked noreturn, so that functions with a result can end in a call to it without a return
// statement.
[[noreturn]] void fail(const QString& message)
{
    throw CriteriaError(message.toStdString());
}

// Letters of every script count, not only ASCII ones; whether the name exists is decided later, by
// storedFieldName.
bool isIdentStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool isIdentPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Gives the spelling of bookFields whatever the letter case typed: "BODY" becomes "body". Later
// code, such as keyEquality and the LIKE evaluator, compares field names exactly and relies on
// this.
QString storedFieldName(const QString& name)
{
    for (const QString& f : bookFields()) {
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    }
    fail(QStringLiteral("Unknown field name: '%1'").arg(name));
}

// Splits the whole text before any grammar is checked, so a stray character at its end is reported
// ahead of a mistake in its structure. The list closes with an End token, which lets the parser
// look at the current token without testing for the end of the list.
std::vector<Token> tokenize(const QString& s)
{
    std::vector<Token> out;
    const qsizetype n = s.size();
    out.reserve(size_t(n / 4) + 2);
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
            qsizetype run = i;  // the start of the characters not yet taken into value
            while (i < n) {
                if (s.at(i) == c) {
                    if (i + 1 < n && s.at(i + 1) == c) {
                        // Takes the run together with the first quote of the pair and skips the
                        // second. For 'it''s' this adds "it'", and the closing quote later adds
                        // "s", giving "it's".
                        value += QStringView(s).mid(run, i + 1 - run);
                        i += 2;
                        run = i;
                        continue;
                    }
                    value += QStringView(s).mid(run, i - run);
                    ++i;
                    closed = true;
                    break;
                }
                ++i;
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
            // Steps over the first character, be it a sign, a digit or a point. A sign gets here
            // only with a digit or a point after it; elsewhere it is an unexpected character, as
            // the dialect has no arithmetic.
            ++i;
            while (i < n && s.at(i).isDigit())
                ++i;
            // A number that starts with a point already has its decimal point, so a second one
            // isn't taken: ".5.2" gives the numbers .5 and .2, which the parser then refuses. In
            // "-.5" the point is found by the next test.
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
            // Without this test "12abc" would split into the number 12 and a field abc. It also
            // means that exponents aren't read: "1e5" is refused as '1e'.
            if (i < n && isIdentPart(s.at(i)))
                fail(QStringLiteral("Not a number: '%1'").arg(written + s.at(i)));
            bool ok = false;
            // The type matters later: "page = 12" holds a qint64 and can serve as a key equality,
            // while "page = 12.0" holds a double and can't. A whole number too large for qint64 is
            // refused, not turned into a double.
            if (decimal) {
                const double d = written.toDouble(&ok);
                t.number = d;
            } else {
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
                // Everything up to the first ']' is the name, with the blanks at its ends dropped.
                // Keywords aren't looked for here, so [and] is read as a field name and not as
                // AND.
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
                const QStringView written = QStringView(s).mid(start, i - start);
                // As written.toUpper() compared with the keywords, without making the upper-case
                // copy: besides ASCII letters only the dotless i (U+0131) upper-cases to a letter
                // of a keyword, and the characters that upper-case to two are none of theirs.
                auto is = [&written](QLatin1StringView keyword) {
                    if (written.size() != keyword.size())
                        return false;
                    for (qsizetype k = 0; k < written.size(); ++k) {
                        const char16_t u = written.at(k).unicode();
                        const char16_t upper = (u >= u'a' && u <= u'z') ? char16_t(u - 32)
                                               : u == u'\u0131'         ? u'I'
                                                                        : u;
                        if (upper != char16_t(keyword.at(k).unicode()))
                            return false;
                    }
                    return true;
                };
                // Made once, so that the keyword tokens share these strings instead of each
                // allocating a copy.
                static const QString kLike = QStringLiteral("LIKE");
                static const QString kNot = QStringLiteral("NOT");
                static const QString kAnd = QStringLiteral("AND");
                static const QString kOr = QStringLiteral("OR");
                if (is(QLatin1StringView("LIKE"))) {
                    t.kind = Tok::Like;
                    t.text = kLike;
                } else if (is(QLatin1StringView("NOT"))) {
                    t.kind = Tok::Not;
                    t.text = kNot;
                } else if (is(QLatin1StringView("AND"))) {
                    t.kind = Tok::And;
                    t.text = kAnd;
                } else if (is(QLatin1StringView("OR"))) {
                    t.kind = Tok::Or;
                    t.text = kOr;
                } else {
                    t.kind = Tok::Field;
                    t.text = written.toString();
                }
            }
        } else if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            t.kind = c == QLatin1Char('(') ? Tok::Open : Tok::Close;
            t.text = c;
            ++i;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            ++i;
            QString op(c);
            if (i < n) {
                const QChar d = s.at(i);
                // Only <>, <= and >= join two characters. "=>" becomes "=" and then ">", and the
                // parser refuses the second where it expects an operand.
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
        out.push_back(std::move(t));
    }
    Token end;
    end.pos = n;
    out.push_back(end);
    return out;
}

// The SQL of a comparison operator the tokenizer read.
const char* sqlOperator(const QString& op)
{
    // Returns one of these literals and not the token's own text, because Condition::Node keeps a
    // bare pointer that must outlive the tokens.
    static const char* const operators[] = {"=", "<>", "<", ">", "<=", ">="};
    for (const char* o : operators) {
        if (op == QLatin1String(o))
            return o;
    }
    // Reached only if the tokenizer comes to make an operator that the list above lacks.
    fail(QStringLiteral("Unexpected operator '%1'").arg(op));
}

// Recursive descent over the tokens: OR of ANDs of (NOT) comparisons, as SQL reads them. Every
// part becomes a node of the condition tree; written parentheses are kept as nodes too, so that
// the SQL the tree writes is the criterion as the reader wrote it.
class Translator {
public:
    explicit Translator(std::vector<Token> tokens) : m_tokens(std::move(tokens)) {}

    Condition run()
    {
        if (peek().kind == Tok::End)
            fail(QStringLiteral("The criterion is empty"));
        // Every node uses up at least one token, so the token count is enough room for the whole
        // tree.
        m_condition.reserve(m_tokens.size());
        const int root = orExpr();
        // Catches what follows a complete condition, such as the 2 in "page = 1 2" or a ')' that
        // was never opened.
        if (peek().kind != Tok::End)
            fail(QStringLiteral("Unexpected %1 after the end of the condition").arg(shown(peek())));
        m_condition.setRoot(root);
        return std::move(m_condition);
    }

private:
    using Kind = Condition::Kind;

    const Token& peek() const { return m_tokens[m_pos]; }
    // Must not be called on the End token, or peek would read past the list; the callers here test
    // the kind first. The reference stays valid after the step, since the tokens don't change
    // during parsing.
    const Token& take() { return m_tokens[m_pos++]; }

    // Adds a node over parts that are already in the tree; NOT and a group have one part and pass
    // -1 for right.
    int join(Kind kind, int left, int right)
    {
        Condition::Node node;
        node.kind = kind;
        node.left = left;
        node.right = right;
        return m_condition.add(std::move(node));
    }

    int orExpr()
    {
        // Each side is read by andExpr first, which makes AND bind tighter: "a OR b AND c" becomes
        // a OR (b AND c). The loop groups from the left, so "a OR b OR c" becomes (a OR b) OR c.
        int left = andExpr();
        while (peek().kind == Tok::Or) {
            take();
            left = join(Kind::Or, left, andExpr());
        }
        return left;
    }

    int andExpr()
    {
        int left = notExpr();
        while (peek().kind == Tok::And) {
            take();
            left = join(Kind::And, left, notExpr());
        }
        return left;
    }

    int notExpr()
    {
        // NOT covers just the comparison or group after it: in "NOT page = 1 AND page = 2" only
        // the first test is negated. Calling itself lets several NOTs follow one another.
        if (peek().kind == Tok::Not) {
            take();
            return join(Kind::Not, notExpr(), -1);
        }
        return primary();
    }

    int primary()
    {
        if (peek().kind == Tok::Open) {
            take();
            // Inside parentheses the grammar starts again at its loosest level, so an OR can stand
            // there under an AND or a NOT.
            const int inner = orExpr();
            if (peek().kind != Tok::Close)
                fail(QStringLiteral("Missing ')': found %1").arg(shown(peek())));
            take();
            return join(Kind::Group, inner, -1);
        }
        return comparison();
    }

    // Reads one side of a comparison; where only completes the error message. Either side may be a
    // field or a literal, so "12 = page" is accepted as well.
    Condition::Operand operand(const char* where)
    {
        const Token& t = peek();
        switch (t.kind) {
        case Tok::Field:
            // Resolved here rather than when read, so that a stray word after a complete
            // condition is reported as such.
            take();
            return {storedFieldName(t.text), QVariant()};
        case Tok::Number:
            take();
            return {QString(), t.number};
        case Tok::Text:
            take();
            return {QString(), QVariant(t.text)};
        default:
            fail(QStringLiteral("Expected a field name, a number or a quoted text %1, found %2")
                     .arg(QLatin1String(where), shown(t)));
        }
    }

    int comparison()
    {
        Condition::Node node;
        node.a = operand("to compare");
        const Token& op = peek();
        if (op.kind == Tok::Compare) {
            take();
            node.kind = Kind::Compare;
            node.op = sqlOperator(op.op);
            node.b = operand("after the operator");
            return m_condition.add(std::move(node));
        }
        bool negated = false;
        // NOT is taken only when LIKE follows; otherwise it stays the current token and the
        // message below names it as what was found. Looking one token ahead stays within the list,
        // because a NOT always has at least the End token after it.
        if (op.kind == Tok::Not && m_tokens[m_pos + 1].kind == Tok::Like) {
            take();
            negated = true;
        }
        if (peek().kind == Tok::Like) {
            take();
            node.kind = negated ? Kind::NotLike : Kind::Like;
            node.b = operand("after LIKE");
            return m_condition.add(std::move(node));
        }
        // No token has been taken since the operand, so the one before the current position is
        // that operand.
        fail(QStringLiteral("Expected =, <>, <, >, <=, >= or LIKE after %1, found %2")
                 .arg(m_tokens[m_pos - 1].text, shown(peek())));
    }

    std::vector<Token> m_tokens;
    size_t m_pos = 0;
    Condition m_condition;
};

}  // namespace

// The fields a criterion may name, in the spelling that goes into the SQL. A name not in this list
// is refused by storedFieldName.
const QStringList& bookFields()
{
    static const QStringList fields{QStringLiteral("ID"), QStringLiteral("roman"),
                                    QStringLiteral("page"), QStringLiteral("body"),
                                    QStringLiteral("note")};
    return fields;
}

// An empty or blank criterion is an error here, while a record source without WHERE gives the
// empty condition that stands for the whole table.
Condition translateCriterion(const QString& criterion)
{
    return Translator(tokenize(criterion)).run();
}

namespace {

// What \s stands for in the record source's form: the ASCII blanks.
bool isAsciiBlank(QChar c)
{
    // The range from tab to carriage return also covers line feed, vertical tab and form feed. The
    // tokenizer is wider and skips Unicode blanks too.
    const char16_t u = c.unicode();
    return u == u' ' || (u >= u'\t' && u <= u'\r');
}

// The record source's form, read by hand because every query and Feast search passes here:
//   ^SELECT\s+\*\s+FROM\s+(?:tblMain|\[tblMain\])(?:\s+WHERE(?=[\s(])(.*?))?\s*;?$
// with letter case ignored as a caseless regular expression ignores it: "s" also takes U+017F
// and "k" U+212A, which fold to them. True when the text has the form; condition is then the text
// after WHERE, without the blanks and the ";" at its end, or null when there is no WHERE.
class SourceReader {
public:
    explicit SourceReader(const QString& s) : m_s(s) {}

    // Works through the text once from its start and doesn't go back after a failure, so a reader
    // serves for a single call. hasCondition tells a missing WHERE from one with nothing after it,
    // which yields an empty condition and is refused later by the translator.
    bool read(QStringView& condition, bool& hasCondition)
    {
        hasCondition = false;
        if (!word(u"select") || !blanks() || !take(u'*') || !blanks() || !word(u"from") || !blanks())
            return false;
        // A word or character that doesn't match leaves the position alone, so the bracketed form
        // is tried from the same place as the plain one.
        if (!word(u"tblmain") && !(take(u'[') && word(u"tblmain") && take(u']')))
            return false;
        const qsizetype afterTable = m_pos;
        if (blanks() && word(u"where") && m_pos < m_s.size()
            && (isAsciiBlank(m_s.at(m_pos)) || m_s.at(m_pos) == u'(')) {
            // The shortest text after which only blanks and one ";" remain.
            qsizetype end = m_s.size();
            // One ";" goes first, then the blanks before it: " page = 5 ; " without its last blank
            // leaves " page = 5". Of two semicolons one remains, and the tokenizer refuses it.
            // Blanks at the front stay, as the tokenizer skips them.
            if (end > m_pos && m_s.at(end - 1) == u';')
                --end;
            while (end > m_pos && isAsciiBlank(m_s.at(end - 1)))
                --end;
            // A view into the string given to the constructor, so that string must outlive it.
            condition = QStringView(m_s).mid(m_pos, end - m_pos);
            hasCondition = true;
            return true;
        }
        // The try for WHERE may have moved past blanks or even the word itself, as in "tblMain
        // wherever". Starting again after the table name makes such leftovers fail the test for
        // the end of the text.
        m_pos = afterTable;
        while (m_pos < m_s.size() && isAsciiBlank(m_s.at(m_pos)))
            ++m_pos;
        if (m_pos < m_s.size() && m_s.at(m_pos) == u';')
            ++m_pos;
        return m_pos == m_s.size();
    }

private:
    bool take(char16_t c)
    {
        if (m_pos < m_s.size() && m_s.at(m_pos) == c) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // Requires at least one blank, which is what keeps "select*" from being accepted.
    bool blanks()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_s.size() && isAsciiBlank(m_s.at(m_pos)))
            ++m_pos;
        return m_pos > start;
    }
    // A word of lower-case ASCII letters, in any letter case.
    bool word(std::u16string_view lower)
    {
        // Checked before the loop, which can then read each character without testing for the end;
        // the position moves only once the whole word has matched.
        if (m_s.size() - m_pos < qsizetype(lower.size()))
            return false;
        for (size_t k = 0; k < lower.size(); ++k) {
            const char16_t c = m_s.at(m_pos + qsizetype(k)).unicode();
            const char16_t folded = (c >= u'A' && c <= u'Z') ? char16_t(c + 32)
                                    : c == u'\u017F'        ? u's'
                                    : c == u'\u212A'        ? u'k'
                                                            : c;
            if (folded != lower[k])
                return false;
        }
        m_pos += qsizetype(lower.size());
        return true;
    }

    // Held by reference, so the text must live as long as the reader does.
    const QString& m_s;
    qsizetype m_pos = 0;
};

}  // namespace

Condition translateRecordSource(const QString& recordSource)
{
    const QString source = recordSource.trimmed();
    // The bare table name is a record source too and means every row; brackets around it are
    // accepted only within a SELECT.
    if (source.compare(QStringLiteral("tblMain"), Qt::CaseInsensitive) == 0)
        return {};
    // A query over the whole table; the optional trailing ";" is how such texts are often saved.
    QStringView condition;
    bool hasCondition = false;
    if (!SourceReader(source).read(condition, hasCondition))
        fail(QStringLiteral("Not a query over tblMain: '%1'").arg(source));
    if (!hasCondition)
        return {};
    // The view is copied into a string here, while source, which it points into, is still alive.
    return translateCriterion(condition.toString());
}

// Doubles each single quote, which the tokenizer undoes: "it's" becomes 'it''s' and is read back
// as "it's". Double quotes need no change inside single ones.
QString quoteLiteral(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + inner + QLatin1Char('\'');
}

// The stars are added before quoting so that they lie inside the literal: "body" and "light" give
// body LIKE '*light*'. The field is written as given and is checked only when the criterion is
// translated.
QString containsCriterion(const QString& field, const QString& text)
{
    return field + QStringLiteral(" LIKE ") + quoteLiteral(QLatin1Char('*') + text + QLatin1Char('*'));
}

}  // namespace core
