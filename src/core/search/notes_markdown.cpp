/*
 * Turns a note into Markdown paragraphs and reads a notes file back into its notes. Writing runs
 * through noteMarkdown, which splits the note into runs of empty and non-empty lines and passes
 * the non-empty ones to encodeLine. Reading runs through readNotesMarkdown, which cuts the file
 * into lines, checks its title, collects the paragraphs under each heading and undoes the encoding
 * with decodeLine. Both directions share the entity constants and the wording of title and
 * headings, so a change on one side needs its counterpart on the other.
 */
#include "core/search/notes_markdown.h"

#include "core/search/all_notes.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

namespace core::search {

namespace {

// decodeLine does not read this entity; readNotesMarkdown takes it only as a paragraph of one
// line.
const QString kEmptyLine = QStringLiteral("&nbsp;");
const QString kBlank = QStringLiteral("&#32;");
const QString kTab = QStringLiteral("&#9;");
const QString kReturn = QStringLiteral("&#13;");

bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString whiteEntity(QChar c)
{
    return c == QLatin1Char('\t') ? kTab : kBlank;
}

// One line of a note (no LF in it) as a line of a paragraph.
QString encodeLine(const QString& line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    // In a line of blanks alone this loop takes them all and the next finds none left, so each is
    // written once: two blanks give "&#32;&#32;".
    while (start < end && isBlank(line[start]))
        ++start;
    while (end > start && isBlank(line[end - 1]))
        --end;
    QString out;
    for (qsizetype i = 0; i < start; ++i)
        out += whiteEntity(line[i]);
    // escapeMarkdown escapes every "&", so the entity written for a carriage return is the only
    // one of its kind in the line.
    QString middle = escapeMarkdown(line.mid(start, end - start));
    middle.replace(QLatin1Char('\r'), kReturn);
    out += middle;
    for (qsizetype i = end; i < line.size(); ++i)
        out += whiteEntity(line[i]);
    return out;
}

bool isAsciiPunctuation(QChar c)
{
    // The ranges run from "!" to "/", ":" to "@", "[" to "`" and "{" to "~". Before any other
    // character decodeLine keeps a backslash as text.
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) ||
           (u >= 0x7B && u <= 0x7E);
}

// A line of the file without its blanks at the ends, its escapes and this file's entities read;
// hardBreak tells whether it ended in Markdown's hard break (a backslash, or two blanks).
QString decodeLine(QStringView raw, bool* hardBreak = nullptr)
{
    qsizetype end = raw.size();
    qsizetype trailing = 0;
    while (end > 0 && isBlank(raw[end - 1])) {
        --end;
        ++trailing;
    }
    qsizetype start = 0;
    while (start < end && isBlank(raw[start]))
        ++start;
    bool broken = trailing >= 2;
    QString out;
    out.reserve(end - start);
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = raw[i];
        if (c == QLatin1Char('\\')) {
            // A backslash left over at the end is the hard break and is dropped. Escaped
            // backslashes are taken in pairs below, so "a\\\" gives "a\" and a break.
            if (i + 1 == end) {
                broken = true;
                break;
            }
            // An escaped "&" is taken here and never reaches the entity test, so "\&#32;" stays
            // the five characters "&#32;".
            if (isAsciiPunctuation(raw[i + 1])) {
                out += raw[++i];
                continue;
            }
        } else if (c == QLatin1Char('&')) {
            const QStringView rest = raw.mid(i, end - i);
            if (rest.startsWith(kBlank)) {
                out += QLatin1Char(' ');
                // One less than the entity's length, because the loop's own step passes its last
                // character.
                i += kBlank.size() - 1;
                continue;
            }
            if (rest.startsWith(kTab)) {
                out += QLatin1Char('\t');
                i += kTab.size() - 1;
                continue;
            }
            if (rest.startsWith(kReturn)) {
                out += QLatin1Char('\r');
                i += kReturn.size() - 1;
                continue;
            }
        }
        // An "&" that begins none of the three entities is copied as it stands.
        out += c;
    }
    if (hardBreak)
        *hardBreak = broken;
    return out;
}

bool isBlankLine(QStringView line)
{
    for (const QChar c : line) {
        if (!isBlank(c))
            return false;
    }
    return true;
}

const QRegularExpression& titlePattern()
{
    // The first ".*" is greedy, so a book title may itself contain ": ". Only the shape of the
    // date is checked, not whether such a day exists.
    static const QRegularExpression re(
        QStringLiteral("^.*: (all notes, \\d{4}-\\d{2}-\\d{2}|notes not matched, from .*)$"),
        QRegularExpression::DotMatchesEverythingOption);
    return re;
}

// Lines of the file, CR LF and LF alike, a byte-order mark passed over.
QList<QStringView> fileLines(const QString& text)
{
    // The lines returned are views into text, so the caller must keep it alive as long as it uses
    // them.
    QStringView all(text);
    if (all.startsWith(QChar(0xFEFF)))
        all = all.mid(1);
    QList<QStringView> lines = all.split(QLatin1Char('\n'));
    for (QStringView& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    // The last line end ends the last line; it starts none.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

namespace {

// The text with each occurrence of `from` replaced by `to`, copied in runs between them.
QString replacedInOnePass(const QString& text, QStringView from, QStringView to)
{
    QString out;
    // Where the replacement is longer, room is kept for one added character in every 16: 1600
    // characters reserve 1700. It is only an estimate, and the string still grows when there are
    // more.
    out.reserve(text.size() + (to.size() > from.size() ? text.size() / 16 : 0));
    qsizetype start = 0;
    for (qsizetype at = text.indexOf(from); at >= 0; at = text.indexOf(from, start)) {
        out.append(QStringView(text).mid(start, at - start));
        out.append(to);
        // from must not be empty, or start would stay where it is and the loop would not end.
        start = at + from.size();
    }
    out.append(QStringView(text).mid(start));
    return out;
}

}  // namespace

QString lfLineEnds(const QString& text)
{
    return replacedInOnePass(text, u"\r\n", u"\n");
}

QString crLfLineEnds(const QString& lfText)
{
    // A CR LF already in the text would become CR CR LF, hence the need for LF line ends.
    return replacedInOnePass(lfText, u"\n", u"\r\n");
}

QString noteMarkdown(const QString& note)
{
    const QStringList lines = lfLineEnds(note).split(QLatin1Char('\n'));
    QStringList blocks;
    bool textSeen = false;
    qsizetype i = 0;
    const qsizetype n = lines.size();
    while (i < n) {
        qsizetype j = i;
        if (lines[i].isEmpty()) {
            while (j < n && lines[j].isEmpty())
                ++j;
            // Between two paragraphs the first empty line is the paragraph break itself.
            const bool between = textSeen && j < n;
            for (qsizetype e = between ? 1 : 0; e < j - i; ++e)
                blocks << kEmptyLine;
        } else {
            QStringList paragraph;
            while (j < n && !lines[j].isEmpty())
                paragraph << encodeLine(lines[j++]);
            blocks << paragraph.join(QStringLiteral("\\\n"));
            textSeen = true;
        }
        i = j;
    }
    return blocks.join(QStringLiteral("\n\n"));
}

QString noteHeading(const QString& section, const QString& page)
{
    // The "-" is the same mark readNotesMarkdown gives a note whose heading has only a page.
    return section == QLatin1String("-") ? QStringLiteral("Page ") + page
                                         : QStringLiteral("Section ") + section + QStringLiteral(", page ") + page;
}

QString unmatchedTitle(const QString& title, const QString& fileName)
{
    // These words must fit the second form in titlePattern, or the file is refused when read back.
    return title + QStringLiteral(": notes not matched, from ") + fileName;
}

bool looksLikeNotesMarkdown(const QByteArray& start)
{
    QByteArray head = start;
    if (head.startsWith("\xEF\xBB\xBF"))
        head = head.mid(3);
    if (!head.startsWith("# "))
        return false;
    const qsizetype end = head.indexOf('\n');
    // A title longer than what was read cannot be told yet; the whole file decides.
    if (end < 0)
        return true;
    // Only the title line is decoded, so a character cut in two where the bytes stop does no harm.
    QString line = QString::fromUtf8(head.mid(2, end - 2));
    if (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return titlePattern().match(decodeLine(line)).hasMatch();
}

NotesFile readNotesMarkdown(const QByteArray& bytes)
{
    // ok stays false until the whole file has been read. A file refused part way still carries the
    // notes gathered before the error, so test ok before using them.
    NotesFile file;
    QStringDecoder decoder(QStringDecoder::Utf8);
    // Making the QString is what runs the decoder, so hasError can be asked only afterwards.
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        file.error = QStringLiteral("The file is not UTF-8 text, as a notes file exported by All Notes is.");
        return file;
    }
    const QList<QStringView> lines = fileLines(text);
    if (lines.isEmpty() || !lines[0].startsWith(QLatin1String("# ")) ||
        !titlePattern().match(decodeLine(lines[0].mid(2))).hasMatch()) {
        file.error = QStringLiteral("The file does not begin with the title line of a notes file exported by "
                                    "All Notes (\"# Velathra: all notes, 2026-06-01\").");
        return file;
    }
    static const QRegularExpression numbered(QStringLiteral("^Section (.+), page (.+)$"),
                                             QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression unnumbered(QStringLiteral("^Page (.+)$"),
                                               QRegularExpression::DotMatchesEverythingOption);
    const qsizetype n = lines.size();
    qsizetype i = 1;
    while (i < n) {
        if (isBlankLine(lines[i])) {
            ++i;
            continue;
        }
        const int lineNumber = int(i + 1);
        // Only a line before the first heading can fail here, as the inner loop below takes
        // everything up to the next heading.
        if (!lines[i].startsWith(QLatin1String("## "))) {
            file.error = QStringLiteral("Line %1 of the file stands where the heading of a note "
                                        "(\"## Section 7, page 4\" or \"## Page 4\") belongs.")
                             .arg(lineNumber);
            return file;
        }
        const QString heading = decodeLine(lines[i].mid(3));
        MarkdownNote note;
        note.line = lineNumber;
        if (const QRegularExpressionMatch m = numbered.match(heading); m.hasMatch()) {
            note.section = m.captured(1);
            note.page = m.captured(2);
        } else if (const QRegularExpressionMatch p = unnumbered.match(heading); p.hasMatch()) {
            note.section = QStringLiteral("-");
            note.page = p.captured(1);
        } else {
            // The heading is filled in last, so a "%1" inside it is not taken for a place to fill,
            // and it is cut to 200 characters.
            file.error = QStringLiteral("The heading on line %1 of the file names no section as the export "
                                        "does (\"## Section 7, page 4\" or \"## Page 4\"): %2")
                             .arg(lineNumber)
                             .arg(heading.left(200));
            return file;
        }
        ++i;
        // The paragraphs up to the next heading; the first, when it is a quotation, is the
        // section's first sentence.
        QStringList noteLines;
        bool textSeen = false;
        bool first = true;
        // The test is on the line as it stands in the file, so a note line written with its "#"
        // escaped does not end the note.
        while (i < n && !lines[i].startsWith(QLatin1String("## "))) {
            if (isBlankLine(lines[i])) {
                ++i;
                continue;
            }
            qsizetype j = i;
            while (j < n && !isBlankLine(lines[j]) && !lines[j].startsWith(QLatin1String("## ")))
                ++j;
            // Only the first paragraph can be the quotation; a later one starting with ">" is kept
            // as text of the note.
            const bool quotation = first && lines[i].startsWith(QLatin1Char('>'));
            first = false;
            if (quotation) {
                i = j;
                continue;
            }
            // Each such paragraph is exactly one empty line and leaves textSeen alone. "a",
            // "&nbsp;", "b" thus gives "a", an empty line, then the paragraph break's own empty
            // line and "b", the two empty lines noteMarkdown started from.
            if (j == i + 1 && lines[i].trimmed() == kEmptyLine) {
                noteLines << QString();
            } else {
                if (textSeen)
                    noteLines << QString();
                // Each line of the file becomes a line of the note, whether or not it ended in a
                // hard break.
                for (qsizetype k = i; k < j; ++k)
                    noteLines << decodeLine(lines[k]);
                textSeen = true;
            }
            i = j;
        }
        // A heading with no paragraphs under it gives an empty note, which is still listed.
        note.note = noteLines.join(QLatin1Char('\n'));
        file.notes.append(std::move(note));
    }
    file.ok = true;
    return file;
}

}  // namespace core::search
