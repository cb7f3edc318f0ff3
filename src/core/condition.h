#pragma once
// A condition of the criteria and query dialect as the translator reads it: a small tree of AND,
// OR, NOT, written parentheses, comparisons and LIKE tests of fields and literals. The tree writes
// the SQL that SQLite evaluates, fully parenthesised, with every literal a bound value, so that no
// text inside a literal can change the condition; and it tells the record set's quicker ways what
// they can answer themselves: a key equality ("ID = 12", "page = 57"), and a condition made only of
// LIKE tests on the texts, which TextCondition evaluates on a row's texts.

#include "core/like_pattern.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace core {

// The SQL of a condition and the values of its parameters, in order.
struct SqlCondition {
    // UTF-8, e.g. (("body" LIKE ?1) AND ("ID" = ?2)); empty for no condition (the whole table).
    std::string sql;
    std::vector<QVariant> params;  // qint64, double or QString
};

class Condition {
public:
    // A field by its stored name, or a literal.
    struct Operand {
        QString field;   // empty for a literal
        QVariant value;  // a literal: qint64, double or QString

        bool isField() const { return !field.isEmpty(); }
        bool isText() const { return !isField() && value.typeId() == QMetaType::QString; }
    };

    enum class Kind {
        Or,       // left OR right
        And,      // left AND right
        Not,      // NOT left
        Group,    // (left), parentheses the criterion was written with
        Compare,  // a op b
        Like,     // a LIKE b
        NotLike,  // a NOT LIKE b
    };

    struct Node {
        Kind kind = Kind::Compare;
        int left = -1;
        int right = -1;
        Operand a;
        Operand b;
        const char* op = "";  // Compare: =, <>, <, >, <= or >=
    };

    // No condition: every row of the table.
    bool isEmpty() const { return m_root < 0; }
    const std::vector<Node>& nodes() const { return m_nodes; }
    int root() const { return m_root; }

    // Building, as the translator reads the criterion; the last node added that holds the others
    // is the root.
    int add(Node node);
    void setRoot(int root) { m_root = root; }
    void reserve(size_t nodes) { m_nodes.reserve(nodes); }

    // The SQL, its parameters numbered from firstParam (so that conditions joined in one statement
    // each have their own). Text comparisons ignore letter case (the collation booknocase);
    // numbers compare as numbers.
    SqlCondition toSql(int firstParam = 1) const;

    // The field and value of a condition that is one field compared with = to a whole number:
    // field 0 is ID, 1 is page. Nothing for any other condition.
    std::optional<std::pair<int, qint64>> keyEquality() const;

private:
    void write(int node, SqlCondition& out, int firstParam) const;

    std::vector<Node> m_nodes;
    int m_root = -1;
};

enum class Truth { False, True, Null };

// A condition made only of LIKE and NOT LIKE tests of the two text fields with text patterns,
// joined by AND, OR and NOT, the shape of every search the tools make. It is evaluated on each
// row's texts, with SQL's three-valued logic, so that a row's text is read once however many tests
// the condition holds (SQLite would fetch and copy it afresh for every test, which makes a query
// of seven texts cost seven scans), and the words of the tests on one field are looked for
// together, in one pass over the text (see LikePatternSet).
class TextCondition {
public:
    static constexpr int kBody = 0;
    static constexpr int kNote = 1;

    // All the conditions joined by AND, or nothing when one of them holds another kind of test
    // (or more tests on one field than a pattern set takes). Empty conditions are left out; none
    // at all gives nothing.
    static std::optional<TextCondition> of(std::initializer_list<const Condition*> conditions);

    bool usesBody() const { return m_sets[kBody]->size() > 0; }
    bool usesNote() const { return m_sets[kNote]->size() > 0; }

    // texts[kBody] and texts[kNote] are the texts of the fields; null when the field is null.
    // Called for every row of a search, hence here, where the call can be inlined.
    Truth eval(const std::optional<std::string_view>* texts) const
    {
        Row row{texts, {0, 0}, {0, 0}};
        if (m_memo.empty() || !texts[kBody])
            return eval(m_root, row);
        const std::uint64_t all = m_memo.size() - 1;
        row.matched[kBody] = m_sets[kBody]->matches(*texts[kBody], all);
        row.asked[kBody] = all;
        unsigned char& known = m_memo[size_t(row.matched[kBody])];
        if (known == kUnknown)
            known = static_cast<unsigned char>(evalOnce(row));
        return static_cast<Truth>(known);
    }

private:
    struct Node {
        enum Kind { Like, NotLike, Not, And, Or } kind;
        int field = 0;    // Like, NotLike: 0 body, 1 note
        int pattern = 0;  // Like, NotLike: its place in the field's set
        int left = -1;
        int right = -1;
    };

    // What is known of one row: the patterns of each field already matched, and their outcome.
    struct Row {
        const std::optional<std::string_view>* texts;
        std::uint64_t asked[2];
        std::uint64_t matched[2];
    };

    class Builder;
    // The outcome of a combination of words not met before (out of line: it comes seldom).
    Truth evalOnce(Row& row) const;
    // The outcome of node n for the row; inline too, as most conditions are a single test.
    Truth eval(int n, Row& row) const
    {
        const Node& node = m_nodes[size_t(n)];
        switch (node.kind) {
        case Node::Like:
        case Node::NotLike: {
            const std::optional<std::string_view>& text = row.texts[node.field];
            if (!text)
                return Truth::Null;
            const std::uint64_t bit = std::uint64_t(1) << node.pattern;
            const int f = node.field;
            if (!(row.asked[f] & bit)) {
                // The words looked for together are all answered by the pass that answers one.
                const std::uint64_t ask = (m_together[f] & bit) ? m_together[f] & ~row.asked[f] : bit;
                row.matched[f] |= m_sets[f]->matches(*text, ask);
                row.asked[f] |= ask;
            }
            const bool match = (row.matched[f] & bit) != 0;
            return match == (node.kind == Node::Like) ? Truth::True : Truth::False;
        }
        case Node::Not: {
            const Truth t = eval(node.left, row);
            return t == Truth::Null ? t : (t == Truth::True ? Truth::False : Truth::True);
        }
        case Node::And: {
            const Truth a = eval(node.left, row);
            if (a == Truth::False)
                return a;
            const Truth b = eval(node.right, row);
            if (b == Truth::False)
                return b;
            return a == Truth::Null || b == Truth::Null ? Truth::Null : Truth::True;
        }
        case Node::Or: {
            const Truth a = eval(node.left, row);
            if (a == Truth::True)
                return a;
            const Truth b = eval(node.right, row);
            if (b == Truth::True)
                return b;
            return a == Truth::Null || b == Truth::Null ? Truth::Null : Truth::False;
        }
        }
        return Truth::Null;
    }

    static constexpr size_t kMemoTests = 10;
    static constexpr unsigned char kUnknown = 0xFF;

    std::vector<Node> m_nodes;
    mutable std::vector<unsigned char> m_memo;  // Truth by the words a row holds, or kUnknown
    std::optional<LikePatternSet> m_sets[2];    // the patterns of the tests on body and on note
    std::uint64_t m_together[2] = {0, 0};
    int m_root = -1;
};

}  // namespace core
