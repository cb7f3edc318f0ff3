#include "core/search/all_notes.h"

#include "core/book_database.h"
#include "core/search/notes_markdown.h"
#include "core/text.h"

#include <cmath>

namespace core::search {

// A page or ID stored as a whole number in a floating field is written without its fraction.
QString numberText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        // Only where the cast is defined: a book may hold any double there.
        if (std::isfinite(d) && std::abs(d) < 9.0e15 && d == std::trunc(d))
            return QString::number(qint64(d));
    }
    return value.toString();
}

QString listedNumber(const QVariant& value)
{
    const QString text = core::trimBlanks(numberText(value));
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QList<NoteEntry> loadAllNotes(const core::BookDatabase& database)
{
    QList<NoteEntry> entries;
    for (core::BookDatabase::NotedRow& row : database.notedRows()) {
        NoteEntry e;
        e.rowId = row.rowid;
        e.id = row.id;
        e.section = listedNumber(row.roman);
        e.page = listedNumber(row.page);
        e.note = std::move(row.note);
        e.firstLine = noteFirstLine(e.note);
        entries.append(std::move(e));
    }
    return entries;
}

void loadBodies(const core::BookDatabase& database, QList<NoteEntry>& entries)
{
    std::vector<qint64> rowids;
    rowids.reserve(size_t(entries.size()));
    for (const NoteEntry& e : entries)
        rowids.push_back(e.rowId);
    std::vector<QString> bodies = database.bodies(rowids);
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i].body = std::move(bodies[size_t(i)]);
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

QString noteFirstLine(const QString& note)
{
    qsizetype start = 0;
    const qsizetype n = note.size();
    while (start < n) {
        qsizetype end = start;
        while (end < n && note[end] != QLatin1Char('\r') && note[end] != QLatin1Char('\n'))
            ++end;
        const QString line = core::trimBlanks(note.mid(start, end - start));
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
            pendingBlank = !flat.isEmpty();
            continue;
        }
        if (pendingBlank)
            flat += QLatin1Char(' ');
        pendingBlank = false;
        flat += c;
    }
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
        if (end == flat.size() || flat[end] == QLatin1Char(' '))
            return flat.left(end);
    }
    return flat;
}

QString escapeMarkdown(const QString& text)
{
    // These may start or end markup anywhere in a line (emphasis, code, links, HTML, entities,
    // tables, strike-through); a backslash before ASCII punctuation always reads as the character.
    static const QString kInline = QStringLiteral("\\`*_[]<>&|~");
    QString out;
    out.reserve(text.size() + text.size() / 8);
    // At the start of a line these begin a heading, a list, a rule or an underline (a quotation
    // is escaped with the inline characters).
    qsizetype digits = 0;
    while (digits < text.size() && text[digits].isDigit() && text[digits].unicode() < 0x80)
        ++digits;
    if (digits > 0 && digits < text.size() && (text[digits] == QLatin1Char('.') || text[digits] == QLatin1Char(')'))) {
        out = text.left(digits) + QLatin1Char('\\');
    } else if (!text.isEmpty() && QStringLiteral("#+-=").contains(text[0])) {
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

QByteArray notesMarkdown(const QString& title, const QDate& date, const QList<NoteEntry>& entries)
{
    return notesMarkdown(title + QStringLiteral(": all notes, ") + date.toString(QStringLiteral("yyyy-MM-dd")),
                         entries);
}

QByteArray notesMarkdown(const QString& titleLine, const QList<NoteEntry>& entries)
{
    QString md = QStringLiteral("# ") + escapeMarkdown(titleLine) + QLatin1Char('\n');
    for (const NoteEntry& e : entries) {
        md += QLatin1Char('\n');
        md += QStringLiteral("## ") + escapeMarkdown(noteHeading(e.section, e.page)) + QLatin1Char('\n');
        const QString sentence = firstSentence(e.body);
        if (!sentence.isEmpty())
            md += QStringLiteral("\n> ") + escapeMarkdown(sentence) + QLatin1Char('\n');
        md += QLatin1Char('\n') + noteMarkdown(e.note) + QLatin1Char('\n');
    }
    return md.toUtf8();
}

}  // namespace core::search
