/*
 * Collects the notes of the book from tblMain and turns them into a Markdown document.
 * loadAllNotes fills the entries in book order but leaves their bodies empty; loadBodies adds
 * these in a second step, which must come before notesMarkdown if the sections' first sentences
 * are to be quoted. filterNotes narrows a list in memory without going back to the database.
 * Database errors leave the loaders as app::DbError, after the statement has been released.
 */
#include "search/all_notes.h"

#include "core/book_database.h"
#include "core/globals.h"

#include <sqlite3.h>

namespace search {

namespace {

QString columnText(sqlite3_stmt* st, int i)
{
    if (sqlite3_column_type(st, i) == SQLITE_NULL)
        return QString();
    // The text is fetched before its length: the fetch may convert the value to UTF-8, and the
    // byte count must be that of the converted text.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
    return QString::fromUtf8(text, sqlite3_column_bytes(st, i));
}

// Keeps the stored type, so that numberText can tell a floating number from text. Text and blobs
// both take the default branch.
QVariant columnValue(sqlite3_stmt* st, int i)
{
    switch (sqlite3_column_type(st, i)) {
    case SQLITE_NULL: return QVariant();
    case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT: return QVariant(sqlite3_column_double(st, i));
    default: return QVariant(columnText(st, i));
    }
}

// A page or ID stored as a whole number in a floating field is written without its fraction.
QString numberText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // 12.0 passes this test and becomes "12"; 12.5 does not and keeps its fraction.
        if (d == double(qint64(d)))
            return QString::number(qint64(d));
    }
    return value.toString();
}

// The longest run of backticks in the text.
int longestBacktickRun(const QString& text)
{
    int longest = 0;
    int run = 0;
    for (const QChar c : text) {
        // Any other character sets the run back to 0, so "a``b`" gives 2.
        run = c == QLatin1Char('`') ? run + 1 : 0;
        longest = qMax(longest, run);
    }
    return longest;
}

}  // namespace

QList<NoteEntry> loadAllNotes(const app::BookDatabase& database)
{
    // The blanks, tabs and line breaks at both ends are trimmed in the statement, so a note of
    // nothing else never leaves the file.
    static const char* const kSql =
        "SELECT rowid, ID, roman, page, note FROM tblMain "
        "WHERE note IS NOT NULL AND trim(CAST(note AS TEXT), ' ' || char(9) || char(10) || char(13)) <> '' "
        "ORDER BY rowid";
    sqlite3* db = database.handle();
    sqlite3_stmt* st = nullptr;
    // After a failed prepare the statement is still null, so there is nothing to finalize before
    // throwing.
    if (sqlite3_prepare_v2(db, kSql, -1, &st, nullptr) != SQLITE_OK)
        throw app::DbError(sqlite3_errmsg(db), sqlite3_errcode(db));
    QList<NoteEntry> entries;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        NoteEntry e;
        e.rowId = sqlite3_column_int64(st, 0);
        e.id = columnValue(st, 1);
        const QString roman = app::trimBlanks(numberText(columnValue(st, 2)));
        // The dash marks a missing value; notesMarkdown compares the section with it to choose the
        // heading.
        e.section = roman.isEmpty() ? QStringLiteral("-") : roman;
        const QString page = app::trimBlanks(numberText(columnValue(st, 3)));
        e.page = page.isEmpty() ? QStringLiteral("-") : page;
        e.note = columnText(st, 4);
        e.firstLine = noteFirstLine(e.note);
        entries.append(std::move(e));
    }
    // The loop ends on anything but a row, so a failure halfway must be told apart from the normal
    // end. The error is copied before finalize, which may change the connection's message.
    if (rc != SQLITE_DONE) {
        const app::DbError error(sqlite3_errmsg(db), rc);
        sqlite3_finalize(st);
        throw error;
    }
    sqlite3_finalize(st);
    return entries;
}

// Fills the bodies in place with one statement prepared once and run for each entry. If it throws,
// the entries already passed keep their new bodies.
void loadBodies(const app::BookDatabase& database, QList<NoteEntry>& entries)
{
    sqlite3* db = database.handle();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT body FROM tblMain WHERE rowid = ?1", -1, &st, nullptr) != SQLITE_OK)
        throw app::DbError(sqlite3_errmsg(db), sqlite3_errcode(db));
    for (NoteEntry& e : entries) {
        sqlite3_bind_int64(st, 1, e.rowId);
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            e.body = columnText(st, 0);
        } else if (rc == SQLITE_DONE) {
            // The row is no longer there; clearing keeps an earlier body from being taken for the
            // present one.
            e.body.clear();
        } else {
            const app::DbError error(sqlite3_errmsg(db), rc);
            sqlite3_finalize(st);
            throw error;
        }
        // A statement that has been stepped must be reset before a new rowid can be bound to it.
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
}

QList<NoteEntry> filterNotes(const QList<NoteEntry>& entries, const QString& text)
{
    if (text.isEmpty())
        return entries;
    QList<NoteEntry> kept;
    for (const NoteEntry& e : entries) {
        if (e.note.contains(text, Qt::CaseInsensitive))
            kept.append(e);
    }
    return kept;
}

// Gives the first line that is not blank, trimmed, or a null string if there is none. For "\r\n
// \nFirst\r\nSecond" it passes the empty line and the blank one and returns "First".
QString noteFirstLine(const QString& note)
{
    qsizetype start = 0;
    const qsizetype n = note.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && note[end] != QLatin1Char('\r') && note[end] != QLatin1Char('\n'))
            ++end;
        const QString line = app::trimBlanks(note.mid(start, end - start));
        if (!line.isEmpty())
            return line;
        // CR LF is one line end.
        if (end + 1 < n && note[end] == QLatin1Char('\r') && note[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
    return QString();
}

QString firstSentence(const QString& body)
{
    // White space of any kind becomes one blank, and none at either end.
    QString flat;
    flat.reserve(body.size());
    bool pendingBlank = false;
    for (const QChar c : body) {
        if (c.isSpace()) {
            // The blank is only noted here and written before the next visible character, so white
            // space at either end leaves none behind.
            pendingBlank = !flat.isEmpty();
            continue;
        }
        if (pendingBlank)
            flat += QLatin1Char(' ');
        pendingBlank = false;
        flat += c;
    }
    // Closing quotes and brackets right after the end mark still belong to the sentence.
    const auto closes = [](QChar c) {
        return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char(')') || c == QLatin1Char(']') ||
               c == QChar(0x201D) || c == QChar(0x2019) || c == QChar(0x00BB);
    };
    // A point after a number alone ("1.", "12.") numbers what follows; it ends no sentence.
    bool letterSeen = false;
    for (qsizetype i = 0; i < flat.size(); ++i) {
        const QChar c = flat[i];
        letterSeen = letterSeen || c.isLetter();
        if ((c != QLatin1Char('.') && c != QLatin1Char('!') && c != QLatin1Char('?')) || !letterSeen)
            continue;
        qsizetype end = i + 1;
        while (end < flat.size() && closes(flat[end]))
            ++end;
        // Only a blank or the end of the text completes the sentence, so the point in "version
        // 3.5" is passed over. From "1. He said "Go." Then he left." the result is "1. He said
        // "Go.""
        if (end == flat.size() || flat[end] == QLatin1Char(' '))
            return flat.left(end);
    }
    // Without an end mark the whole flattened body counts as the sentence.
    return flat;
}

// The text must be a single line, as the characters that matter at a line start are looked for
// only at its beginning.
QString escapeMarkdown(const QString& text)
{
    // These may start or end markup anywhere in a line (emphasis, code, links, HTML, entities,
    // tables, strike-through); a backslash before ASCII punctuation always reads as the character.
    static const QString kInline = QStringLiteral("\\`*_[]<>&|~");
    QString out;
    out.reserve(text.size() + text.size() / 8);
    // At the start of a line these begin a heading, a quotation, a list, a rule or an underline.
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 0x80)
        ++digits;
    // "12. May" would begin a numbered list, so it becomes "12\. May". The digits are copied here
    // and the loop below goes on from the point. Digits followed by anything else need no escape.
    if (digits > 0 && digits < text.size() && (text[digits] == QLatin1Char('.') || text[digits] == QLatin1Char(')'))) {
        out = text.left(digits) + QLatin1Char('\\');
    } else if (!text.isEmpty() && QStringLiteral("#+-=>").contains(text[0])) {
        out = QStringLiteral("\\");
        digits = 0;
    } else {
        digits = 0;
    }
    for (qsizetype i = digits; i < text.size(); ++i) {
        const QChar c = text[i];
        if (kInline.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Writes a title, then for each entry a heading, the first sentence of its body as a quotation,
// and the note in a fenced block. Title, headings and quotations are escaped; the note is not,
// because text in a fence is shown as it stands.
QByteArray notesMarkdown(const QString& title, const QDate& date, const QList<NoteEntry>& entries)
{
    QString md = QStringLiteral("# ") + escapeMarkdown(title + QStringLiteral(": all notes, ") +
                                                       date.toString(QStringLiteral("yyyy-MM-dd"))) +
                 QLatin1Char('\n');
    for (const NoteEntry& e : entries) {
        md += QLatin1Char('\n');
        // Section "IV" on page "12" gives "Section IV, page 12"; without a section it is "Page
        // 12".
        const QString heading = e.section == QLatin1String("-")
                                    ? QStringLiteral("Page ") + e.page
                                    : QStringLiteral("Section ") + e.section + QStringLiteral(", page ") + e.page;
        md += QStringLiteral("## ") + escapeMarkdown(heading) + QLatin1Char('\n');
        const QString sentence = firstSentence(e.body);
        // An entry without a body gets no quotation.
        if (!sentence.isEmpty())
            md += QStringLiteral("\n> ") + escapeMarkdown(sentence) + QLatin1Char('\n');
        QString note = e.note;
        note.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // The fence must be longer than any run of backticks in the note, or the note could close
        // it early. A note holding a run of three gets a fence of four; three is the least
        // Markdown accepts.
        const QString fence(qMax(3, longestBacktickRun(note) + 1), QLatin1Char('`'));
        md += QLatin1Char('\n') + fence + QStringLiteral("text\n") + note + QLatin1Char('\n');
        md += fence + QLatin1Char('\n');
    }
    return md.toUtf8();
}

}  // namespace search
