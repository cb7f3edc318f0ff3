#pragma once
// Bringing the notes of another copy into the book: another book of this program, a book still
// in the Access format, or a notes file exported by All Notes.
//
// The notes are matched by section: by ID between two books; for a notes file by the section
// number and page of each note's heading, a heading with a page only standing for the section
// without a number on that page. Where several sections share a key, the first note of that key
// goes to the first such section, the second to the second, and so on. For each section, with
// the note here H and the other's note O (compared with CR LF and LF alike and the blanks at the
// ends of lines and of the note passed over):
//   - O empty, or equal to H: nothing changes;
//   - H empty: H becomes O;
//   - H already holds O (an earlier import of the same file): nothing changes;
//   - otherwise: H, the separator line of the merge of two copies' notes, then O, both whole.
// So a second import of the same file changes nothing.
//
// The other file is only ever read: a book is opened read only, an Access book is read by the
// converter into a temporary file that is thrown away afterwards. The notes of this book are
// read, merged and written in one transaction of a connection of the import's own, so that a
// kill or a failure leaves the book as it was or wholly imported, and the reading session sees the
// change as it sees another program's. Notes of the other file that no section of this book
// takes are written beside the book in a notes file of the same Markdown, which can itself be
// imported later.

#include "core/book_location.h"

#include <QString>
#include <vector>

namespace core::commands {

enum class ImportMerge {
    Nothing,      // the other note is empty
    Added,        // the note here was empty
    Joined,       // both kept, the separator line between them
    AlreadyHere,  // the note here equals or holds the other
};

struct MergedNote {
    ImportMerge merge = ImportMerge::Nothing;
    QString note;  // the note to store when added or joined
};

// The rule for one section, with the note here and the other's note (in the form to store).
MergedNote mergeNote(const QString& here, const QString& other);

struct NoteImport {
    bool ok = false;
    QString error;  // when !ok: why nothing was imported
    int added = 0;
    int joined = 0;
    int alreadyHere = 0;
    int notMatched = 0;
    std::vector<qint64> joinedRows;  // rowids of the sections whose notes were joined
    QString notMatchedFile;          // where the notes not matched were written; empty without any

    // What the reader is told: the counts and where the notes not matched are, or why nothing
    // was imported.
    QString message(const QString& otherPath) const;
};

// Notes files larger than this are refused: no export of a book's notes comes near it.
inline constexpr qint64 kNotesFileLimit = qint64(512) << 20;

// Imports the notes of the file at otherPath into the book at bookPath (which must be a sound
// book: its check of the whole file passed). On any failure nothing is changed.
NoteImport importNotes(const QString& bookPath, const QString& otherPath,
                       const core::ConversionLimits& limits = core::ConversionLimits());

}  // namespace core::commands
