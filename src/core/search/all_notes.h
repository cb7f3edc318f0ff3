#pragma once
// The list of all notes and its Markdown export, composed without the window.
//
// The list is read from the book file with one statement, in reading order, so it shows what the
// file holds; the window writes a note still being typed before it asks for the list.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

namespace core {
class BookDatabase;
}

namespace core::search {

// One section whose note holds more than white space.
struct NoteEntry {
    qint64 rowId = -1;
    QVariant id;        // the section's ID, as the jumps look it up
    QString section;    // the section number without its surrounding blanks, or "-"
    QString page;       // the printed page, or "-"
    QString firstLine;  // the note's first line that holds more than blanks, without them at its ends
    QString note;       // the note exactly as stored
    QString body;       // the section's text, for the export's quotation (read by loadBodies)
};

// A section number or a page as the lists show it: without the blanks at its ends, a whole number
// kept in a floating field without its fraction; "-" for none.
QString listedNumber(const QVariant& value);

// Every section of the book whose note holds more than blanks, tabs and line breaks, in reading
// order, without the sections' texts, which only the export needs. DbError when the file cannot
// be read.
QList<NoteEntry> loadAllNotes(const core::BookDatabase& database);
// Reads the section's text of each entry (empty for a section no longer in the file). DbError
// when the file cannot be read.
void loadBodies(const core::BookDatabase& database, QList<NoteEntry>& entries);

// The entries whose note contains the text, letter case ignored; all of them for an empty text.
QList<NoteEntry> filterNotes(const QList<NoteEntry>& entries, const QString& text);

// A page, section number or ID as the lists show it: a whole number stored in a floating field
// without its fraction; empty for no value.
QString numberText(const QVariant& value);

// The first line of a note that holds more than blanks (lines end at CR LF, LF or CR), without the
// blanks at its ends; empty when there is none.
QString noteFirstLine(const QString& note);

// The first sentence of a section's text: up to and including the first ".", "!" or "?" after a
// letter that ends the text or is followed by white space (with the closing quotation marks and brackets right
// after it), its line breaks and runs of white space made one blank; the whole text when it has no
// such end.
QString firstSentence(const QString& body);

// The Markdown file of the entries, UTF-8 with LF line ends:
//
//   # <title>: all notes, <date as yyyy-MM-dd>
//
//   ## Section N, page P            ("## Page P" for a section without a number)
//
//   > <first sentence, Markdown's special characters escaped>
//
//   <the note as ordinary Markdown paragraphs, see noteMarkdown>
//
// The note renders as wrapping prose with the reader's paragraphs and line breaks, no line of it
// read as a heading, a quotation, a list or markup, and readNotesMarkdown gives it back byte for
// byte (apart from CR LF). Entries are separated by one empty line.
QByteArray notesMarkdown(const QString& title, const QDate& date, const QList<NoteEntry>& entries);
// The same under another title line (its text, escaped here).
QByteArray notesMarkdown(const QString& titleLine, const QList<NoteEntry>& entries);

// One line of text with a backslash before every character that Markdown could read as markup:
// emphasis, code, links, HTML, entities and tables anywhere, and a heading, quotation, list or
// rule at its start.
QString escapeMarkdown(const QString& text);

}  // namespace core::search
