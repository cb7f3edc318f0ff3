#pragma once
// What a book file would make the engine compute at every write of a note: a field of tblMain
// computed from the others (a generated column) or an index over an expression or with a
// condition. A hostile file can make either cost without bound (a generated field that repeats
// the note a million times grows the book by hundreds of megabytes at one write), so the program
// refuses such a book at its opening, as it refuses a trigger or a view.

#include <QString>

struct sqlite3;

namespace core {

// Why tblMain of the open database holds such a part, or an empty text.
QString computedPartProblem(sqlite3* db);

}  // namespace core
