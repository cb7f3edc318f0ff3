#pragma once
// The three-way merge of a note that two programs changed at once, line by line as a text merge
// tool does: what this copy typed since the note it last loaded or wrote (the base) and what the
// other program saved meanwhile are both applied. Where both changed the same lines differently,
// both versions are kept, once each: the other program's first, then the separator line, then
// this copy's. A text that holds nothing (or only the one blank of the empty-note rule) has no
// lines at all. Lines are compared without their line breaks, which may be CR LF, LF or CR; the
// merged note has CR LF.
//
// Changes that touch the same lines are one hunk; a change right after or right before another
// one (a line typed on at its end while the other program added lines after it) is not the same
// hunk, and both are applied in their order. Two insertions at the same place are the same hunk.
// A hunk that one side deleted and the other changed keeps the lines the other side typed,
// without a separator, and the lines it left alone stay deleted: nothing typed is lost, and a
// deletion is undone only where the other side typed.

#include <QList>
#include <QString>

namespace core {

// One replacement in a text: the removed characters from position on, and what takes their place.
struct TextEdit {
    qsizetype position = 0;
    qsizetype removed = 0;
    QString inserted;

    bool operator==(const TextEdit&) const = default;
};

struct NoteMerge {
    QString text;            // the merged note, CR LF line breaks
    int conflicts = 0;       // hunks both changed differently, each kept twice with the separator
    bool fromBoth = false;   // both sides changed the base, and the text holds changes of each
    // The replacements that turn mine (its line breaks made CR LF) into text, in increasing
    // position and not overlapping: applied from the last to the first, each position still
    // holds. The lines of mine that stay are left alone, so a caret in them stays where it is.
    QList<TextEdit> edits;
};

// The line between the other program's version of a hunk (above it) and this copy's (below it).
const QString& noteMergeSeparator();

NoteMerge mergeNotes(const QString& base, const QString& mine, const QString& theirs);

// The text after the edits, made on text as mergeNotes describes them.
QString applyTextEdits(const QString& text, const QList<TextEdit>& edits);

}  // namespace core
