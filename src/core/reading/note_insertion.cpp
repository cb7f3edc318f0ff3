/*
 * Decides whether a paste or drop would leave the note within the limits the pane can edit, and
 * words the refusal if not. The total length is tested first, then the longest line the insertion
 * would create. Nothing is changed here; the result is only a message.
 */
#include "core/reading/note_insertion.h"

#include "core/reading/note_binding.h"

#include <QLocale>
#include <algorithm>

namespace core {

namespace {

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n';
}

// The length of the text with every line break counted as CR LF.
qsizetype noteLength(QStringView text)
{
    // Starts from the plain size and adds one for each lone CR or LF; a CR LF pair already counts
    // as two. For example, "a\nb" has size 3 and counts as 4.
    qsizetype length = text.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r'))
            ++length;
        else if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n'))
            ++length;
    }
    return length;
}

QString number(qsizetype n)
{
    return QLocale(QLocale::English).toString(qint64(n));
}

}  // namespace

// An empty result means the insertion fits. A text that breaks both limits is refused for its
// total length.
QString refusedInsertion(QStringView before, QStringView after, QStringView inserted, bool dropped)
{
    const QString verb = dropped ? QStringLiteral("dropped") : QStringLiteral("pasted");
    const qsizetype around = noteLength(before) + noteLength(after);
    const qsizetype total = around + noteLength(inserted);
    if (total > NoteBinding::kPaneNoteLimit) {
        // With 999,990 characters around the insertion point, 20 more are refused and the room
        // told is 10. A note already over the limit gives 0, not a negative number.
        const qsizetype room = std::max<qsizetype>(0, NoteBinding::kPaneNoteLimit - around);
        return QStringLiteral("The text was not %1 into the note: with its %2 characters the note would have %3, "
                              "and the note pane edits a note of up to %4 characters. Up to %5 more characters fit "
                              "into this note.")
            .arg(verb, number(noteLength(inserted)), number(total), number(NoteBinding::kPaneNoteLimit), number(room));
    }
    // The line the insertion point is in takes the text's first line and its last.
    qsizetype head = 0;  // of the line before the insertion point
    for (qsizetype i = before.size(); i > 0 && !isBreak(before[i - 1]); --i)
        ++head;
    qsizetype tail = 0;  // of the line after it
    for (qsizetype i = 0; i < after.size() && !isBreak(after[i]); ++i)
        ++tail;
    qsizetype longest = 0;
    qsizetype line = head;
    bool first = true;  // still in the text's first line
    for (const QChar c : inserted) {
        if (isBreak(c)) {
            first = false;
            // Closes the line at each break; the first one includes head. With head 5, tail 3 and
            // "ab\ncdef" inserted, the lines are 5 + 2 = 7 and 4 + 3 = 7.
            longest = std::max(longest, line);
            line = 0;
        } else {
            ++line;
        }
    }
    line += tail;
    longest = std::max(longest, line);
    if (longest <= NoteBinding::kPaneLineLimit)
        return {};
    // Without a break, head and tail share one line; with one they part, and the longer sets the
    // room. Head 12,000 and tail 5,000 leave 3,000 or 8,000.
    const qsizetype room = std::max<qsizetype>(0, NoteBinding::kPaneLineLimit - (first ? head + tail : std::max(head, tail)));
    return QStringLiteral("The text was not %1 into the note: it would make a line of %2 characters, and the note "
                          "pane edits lines of up to %3 characters (a longer line makes every key slow). Up to %4 "
                          "characters of a line fit at the insertion point; break the text into shorter lines and "
                          "try again.")
        .arg(verb, number(longest), number(NoteBinding::kPaneLineLimit), number(room));
}

}  // namespace core
