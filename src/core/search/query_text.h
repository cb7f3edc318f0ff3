#pragma once
// The texts of a query that need no window: the SQL text made of the query dialog's seven texts
// and six joins, and the message that tells how many sections a query found.

#include <QString>
#include <array>

namespace core::search {

// The query window's seven text boxes.
inline constexpr int kQueryTextCount = 7;

using QueryTextArray = std::array<QString, kQueryTextCount>;      // txtQuery 0..6
using QueryJoinArray = std::array<QString, kQueryTextCount - 1>;  // cboAndOr 0..5, "AND" or "OR"

// "SELECT * FROM tblMain WHERE" with body LIKE '*text*' for the first text, then for every later
// non-empty text its join and its test, in box order. An empty row is skipped with its join. The
// texts are taken as typed (not trimmed) and only ever as safe literals; no parentheses are
// added, so AND binds before OR. Empty when the first text is empty.
QString MakeSQLString(const QueryTextArray& texts, const QueryJoinArray& joins);

// The count message of a query run that found count sections.
QString numberFoundMessage(int count);

}  // namespace core::search
