#pragma once
// A note as ordinary Markdown text, and the notes file of All Notes read back.
//
// A note is written as paragraphs: its lines, each with the characters Markdown would read as
// markup escaped by a backslash, a line break inside a paragraph written as Markdown's hard break
// (a backslash at the end of the line), one empty line between two paragraphs. What Markdown
// would otherwise drop is written as an entity that shows what it stands for: a blank or tab at
// either end of a line ("&#32;", "&#9;"), a carriage return alone ("&#13;"), and an empty line
// that no paragraph break accounts for (at the start or end of the note, or the second and later
// of a run) as a paragraph of its own holding "&nbsp;". A renderer shows the note as wrapping
// prose with the reader's line breaks, and reading the file back gives every note byte for byte,
// apart from CR LF, which is written as LF.

#include <QByteArray>
#include <QList>
#include <QString>

namespace core::search {

// The text with each CR LF made LF, and the text with each LF made CR LF (a text of LF line ends,
// as a notes file gives a note): in one pass over the text, however many line ends it has.
QString lfLineEnds(const QString& text);
QString crLfLineEnds(const QString& lfText);

// The Markdown paragraphs of a note, lines ending in LF, without a last line end.
QString noteMarkdown(const QString& note);

// The heading line's text of a section's note, unescaped: "Section 7, page 4", or "Page 4" for a
// section without a number (section "-").
QString noteHeading(const QString& section, const QString& page);

// The title line of a file of the notes of one book that another could not place (see the
// notes import): "<title>: notes not matched, from <file name>".
QString unmatchedTitle(const QString& title, const QString& fileName);

// One note of a notes file: the section number ("-" for none) and page of its heading, and the
// note with LF line ends.
struct MarkdownNote {
    QString section;
    QString page;
    QString note;
    int line = 0;  // of its heading, from 1
};

struct NotesFile {
    bool ok = false;
    QString error;  // when !ok: what is wrong with the file, naming the line
    QList<MarkdownNote> notes;
};

// True when the bytes begin as a notes file of All Notes (or a file of unmatched notes) does:
// its title line.
bool looksLikeNotesMarkdown(const QByteArray& start);

// Reads a notes file back: the title line, then for each note its heading, the quotation of the
// section's first sentence (skipped) and the note's paragraphs. CR LF line ends are read as LF,
// and blanks at the ends of a line of the file are passed over, as Markdown does. A file that is
// not UTF-8, or holds a line before the first heading or a heading of another form than the
// export writes, is refused with the line named.
NotesFile readNotesMarkdown(const QByteArray& bytes);

}  // namespace core::search
