/*
 * Carries a condition tree to the two places that evaluate it. Condition::toSql walks the tree and
 * writes SQL text beside a list of bound values, while TextCondition::of copies trees made only of
 * LIKE tests into nodes and pattern sets of its own. Trees it can't copy give nothing, and
 * keyEquality picks out the simple lookups by key.
 */
#include "core/condition.h"

namespace core {

// Nodes refer to each other by index, which stays valid when the vector grows; a pointer or
// reference to a node would not.
int Condition::add(Node node)
{
    m_nodes.push_back(std::move(node));
    return int(m_nodes.size()) - 1;
}

SqlCondition Condition::toSql(int firstParam) const
{
    SqlCondition out;
    if (isEmpty())
        return out;
    out.sql.reserve(48 * m_nodes.size());
    out.sql += '(';
    write(m_root, out, firstParam);
    out.sql += ')';
    return out;
}

void Condition::write(int n, SqlCondition& out, int firstParam) const
{
    const Node& node = m_nodes[size_t(n)];
    std::string& sql = out.sql;
    const auto operand = [&](const Operand& o) {
        if (o.isField()) {
            // The name goes between the quotes without escaping, so it must be a stored field
            // name, as the translator supplies from bookFields.
            sql += '"';
            sql += o.field.toStdString();
            sql += '"';
            return;
        }
        // The value is pushed first because its number comes from the size of the list: with
        // firstParam 3 the first literal becomes ?3 and the second ?4. The recursion can therefore
        // pass firstParam on unchanged.
        out.params.push_back(o.value);
        sql += '?';
        sql += std::to_string(firstParam - 1 + int(out.params.size()));
    };
    switch (node.kind) {
    case Kind::Or:
    case Kind::And:
        // Each side in parentheses of its own, so that the meaning never rests on SQLite's own
        // precedence.
        sql += '(';
        write(node.left, out, firstParam);
        sql += node.kind == Kind::Or ? ") OR (" : ") AND (";
        write(node.right, out, firstParam);
        sql += ')';
        return;
    case Kind::Not:
        sql += "NOT (";
        write(node.left, out, firstParam);
        sql += ')';
        return;
    case Kind::Group:
        sql += '(';
        write(node.left, out, firstParam);
        sql += ')';
        return;
    case Kind::Compare:
        operand(node.a);
        // Text comparisons ignore letter case; numbers compare as numbers whatever the
        // collation says.
        if (node.a.isText() || node.b.isText())
            sql += " COLLATE booknocase";
        sql += ' ';
        sql += node.op;
        sql += ' ';
        operand(node.b);
        return;
    case Kind::Like:
    case Kind::NotLike:
        operand(node.a);
        sql += node.kind == Kind::Like ? " LIKE " : " NOT LIKE ";
        operand(node.b);
        return;
    }
}

std::optional<std::pair<int, qint64>> Condition::keyEquality() const
{
    if (isEmpty())
        return std::nullopt;
    const Node& node = m_nodes[size_t(m_root)];
    // Only the bare form with the field on the left counts: "12 = ID" and "(ID = 12)" give
    // nothing, the latter because its root is a Group.
    if (node.kind != Kind::Compare || std::string_view(node.op) != "=" || !node.a.isField() || node.b.isField())
        return std::nullopt;
    const int type = node.b.value.typeId();
    if (type != QMetaType::LongLong && type != QMetaType::Int)
        return std::nullopt;
    if (node.a.field == QLatin1String("ID"))
        return std::make_pair(0, node.b.value.toLongLong());
    if (node.a.field == QLatin1String("page"))
        return std::make_pair(1, node.b.value.toLongLong());
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------------

// Takes the LIKE tests of condition trees into the evaluator's own nodes and pattern sets.
class TextCondition::Builder {
public:
    explicit Builder(TextCondition& out) : m_out(out) {}

    // The node for this part of the tree, or -1 when it holds a test of another kind.
    int take(const Condition& c, int n)
    {
        const Condition::Node& node = c.nodes()[size_t(n)];
        switch (node.kind) {
        case Condition::Kind::Or:
        case Condition::Kind::And: {
            // A -1 from any depth travels up to the root. Nodes added before it stay in m_out, but
            // of then returns nothing and drops them with the rest.
            const int left = take(c, node.left);
            const int right = left < 0 ? -1 : take(c, node.right);
            if (right < 0)
                return -1;
            return add({node.kind == Condition::Kind::Or ? Node::Or : Node::And, 0, 0, left, right});
        }
        case Condition::Kind::Not: {
            const int inner = take(c, node.left);
            return inner < 0 ? -1 : add({Node::Not, 0, 0, inner, -1});
        }
        case Condition::Kind::Group:
            // Parentheses need no node here, as the shape of the tree already holds the grouping.
            return take(c, node.left);
        case Condition::Kind::Like:
        case Condition::Kind::NotLike: {
            int field;
            if (node.a.field == QLatin1String("body"))
                field = kBody;
            else if (node.a.field == QLatin1String("note"))
                field = kNote;
            else
                return -1;
            // A number or another field as the pattern can't go into a pattern set, which is built
            // once for all rows.
            if (!node.b.isText())
                return -1;
            // The place in this list becomes the test's bit in the masks of eval, so a pattern
            // that occurs twice is kept twice, each with its own bit.
            patterns[field].push_back(node.b.value.toString().toStdString());
            return add({node.kind == Condition::Kind::Like ? Node::Like : Node::NotLike, field,
                        int(patterns[field].size()) - 1, -1, -1});
        }
        case Condition::Kind::Compare:
            return -1;
        }
        return -1;
    }

    int add(Node node)
    {
        m_out.m_nodes.push_back(node);
        return int(m_out.m_nodes.size()) - 1;
    }

    std::vector<std::string> patterns[2];

private:
    TextCondition& m_out;
};

std::optional<TextCondition> TextCondition::of(std::initializer_list<const Condition*> conditions)
{
    TextCondition c;
    Builder builder(c);
    int root = -1;
    for (const Condition* condition : conditions) {
        if (condition->isEmpty())
            continue;
        const int part = builder.take(*condition, condition->root());
        if (part < 0)
            return std::nullopt;
        // Conditions A, B and C become (A AND B) AND C; a first one alone is the root itself.
        root = root < 0 ? part : builder.add({Node::And, 0, 0, root, part});
    }
    if (root < 0)
        return std::nullopt;
    for (int f = 0; f < 2; ++f) {
        if (builder.patterns[f].size() > LikePatternSet::kMaxPatterns)
            return std::nullopt;
        const std::vector<std::string_view> views(builder.patterns[f].begin(), builder.patterns[f].end());
        // A set is made even for a field without tests, since usesBody and usesNote read both sets
        // unconditionally.
        c.m_sets[f].emplace(views);
        c.m_together[f] = c.m_sets[f]->scannedTogether();
    }
    c.m_root = root;
    // When every test is on the body and all are answered by one pass, the outcome of the
    // whole condition depends only on which words a row holds: each combination is
    // evaluated once, the first time a row has it.
    const size_t bodyTests = builder.patterns[kBody].size();
    // With three body tests the mask must be 7 and the table gets 8 entries; a row matching the
    // first and third patterns uses entry 5. A test on the note rules the table out, because the
    // index holds only body matches. Ten tests, the most allowed, take 1024 entries.
    if (builder.patterns[kNote].empty() && bodyTests <= kMemoTests
        && c.m_together[kBody] == (std::uint64_t(1) << bodyTests) - 1)
        c.m_memo.assign(size_t(1) << bodyTests, kUnknown);
    return c;
}

// The caller has already filled in the body's matched and asked bits, so this walk finds each
// answer there and scans no text again.
Truth TextCondition::evalOnce(Row& row) const
{
    return eval(m_root, row);
}

}  // namespace core
