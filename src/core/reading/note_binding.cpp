#include "core/reading/note_binding.h"

#include "core/record_set.h"
#include "core/text.h"
#include "core/notice.h"
#include "core/reading/reading_session.h"
#include "core/reading/page_composition.h"

#include <QLocale>
#include <QTimer>

#include <optional>

namespace core {

namespace {

// What the empty-note rule leaves, or nothing at all: no text of the reader's.
bool isBlank(const QString& note)
{
    return note.isEmpty() || note == QLatin1String(" ");
}

bool isBreak(QChar c)
{
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

QString withCrLf(const QString& text)
{
    QString t = text;
    t.replace(kCrLf, QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), kCrLf);
    return t;
}

// A note another program saved meanwhile may be changed again while this one writes; after a few
// rounds the write is given up as a failure, to be tried again later.
constexpr int kReplaceAttempts = 4;

QString joinedStatus(const QString& place, int conflicts)
{
    QString status = QStringLiteral("The note of ") + place +
                     QStringLiteral(" was joined with changes another copy of Velathra saved meanwhile");
    if (conflicts == 1)
        status += QStringLiteral("; where both changed the same lines it holds both versions, theirs above the "
                                 "line of hyphens");
    else if (conflicts > 1)
        status += QStringLiteral("; in %1 places where both changed the same lines it holds both versions, "
                                 "theirs above the line of hyphens")
                      .arg(conflicts);
    return status + QStringLiteral(". All Notes (Tools menu) lists it.");
}

}  // namespace

const QString& NoteBinding::conflictSeparator()
{
    return noteMergeSeparator();
}

void NotePane::applyEdits(const QList<TextEdit>& edits)
{
    int at = caret();
    for (auto it = edits.crbegin(); it != edits.crend(); ++it) {
        if (at > it->position)
            at = int(qMax(it->position, at - it->removed) + it->inserted.size());
    }
    setText(applyTextEdits(text(), edits));
    setCaret(at);
}

NoteBinding::NoteBinding(ReadingSession& session)
    : QObject(&session), m_session(session), m_timer(new QTimer(this)), m_longestWait(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("tmrNoteWrite"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(kWriteDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { write(Occasion::Typing); });
    m_longestWait->setObjectName(QStringLiteral("tmrNoteLongestWait"));
    m_longestWait->setSingleShot(true);
    m_longestWait->setInterval(kWriteDelayMs);
    connect(m_longestWait, &QTimer::timeout, this, [this] { write(Occasion::Typing); });
}

void NoteBinding::setPane(NotePane* pane)
{
    m_pane = pane;
}

bool NoteBinding::fitsPane(const QString& note)
{
    if (note.size() > kPaneNoteLimit)
        return false;
    qsizetype line = 0;
    for (const QChar c : note) {
        if (isBreak(c))
            line = 0;
        else if (++line > kPaneLineLimit)
            return false;
    }
    return true;
}

QString NoteBinding::paneExcerpt(const QString& note)
{
    // The longest beginning that the pane could edit.
    const qsizetype most = qMin(note.size(), kPaneNoteLimit);
    qsizetype end = 0;
    qsizetype line = 0;
    for (; end < most; ++end) {
        if (isBreak(note.at(end)))
            line = 0;
        else if (++line > kPaneLineLimit)
            break;
    }
    if (end > 0 && note.at(end - 1).isHighSurrogate())
        --end;
    const QLocale numbers(QLocale::English);
    return note.left(end) + kCrLf + kCrLf + QString(17, QLatin1Char('-')) + kCrLf +
           QStringLiteral("This note is too long for the note pane: it holds %1 characters, and the pane can "
                          "edit a note of up to %2 characters in lines of up to %3. Only its beginning is shown "
                          "above, and it cannot be changed here; the whole note is kept in the book as it is.")
               .arg(numbers.toString(note.size()), numbers.toString(kPaneNoteLimit),
                    numbers.toString(kPaneLineLimit));
}

void NoteBinding::paneEdited()
{
    if (m_loading || m_rowId < 0 || !m_editable)
        return;
    // The longest wait runs from the first change that no write has covered yet.
    if (!m_dirty || !m_longestWait->isActive())
        m_longestWait->start();
    m_dirty = true;
    m_timer->start();
}

void NoteBinding::applyEmptyNoteRule()
{
    if (!m_pane || !m_pane->isEmpty())
        return;
    // The space must never take the place of a note saved meanwhile by another program.
    refresh();
    if (m_pane->isEmpty())
        m_pane->setText(QStringLiteral(" "));
}

void NoteBinding::refresh()
{
    if (m_dirty || !m_pane || !m_session.hasRecords() || m_rowId < 0 || m_session.flags().RecordWalkActive)
        return;
    RecordSet& records = m_session.records();
    try {
        const qint64 version = records.dataVersion();
        if (version == m_version)
            return;
        const QString stored = records.storedNote(m_rowId);
        if (stored != m_loaded)
            adopt(stored, mergeNotes(m_loaded, m_pane->text(), stored).edits);
        m_version = version;
    } catch (const std::exception&) {
        // The pane keeps what it shows; the write compares with the file anyway.
    }
}

bool NoteBinding::writePending()
{
    return write(Occasion::Movement);
}

bool NoteBinding::writeAtEnd()
{
    return write(Occasion::End);
}

QString NoteBinding::noteText() const
{
    if (m_pane && m_editable)
        return m_pane->text();
    return withCrLf(m_loaded);
}

QString NoteBinding::placeName() const
{
    if (!m_roman.isEmpty())
        return QStringLiteral("section ") + m_roman;
    if (!m_page.isEmpty())
        return QStringLiteral("the unnumbered section on page ") + m_page;
    return QStringLiteral("this section");
}

void NoteBinding::load(const QString& note)
{
    m_loading = true;
    m_loaded = note;
    // Not known yet: the first refresh reads the note once to learn it.
    m_version = -1;
    m_editable = fitsPane(note);
    m_pane->setReadOnly(!m_editable);
    m_pane->setText(m_editable ? note : paneExcerpt(note));
    m_loading = false;
}

void NoteBinding::adopt(const QString& note, const QList<TextEdit>& edits)
{
    const QString shown = m_pane->text();
    if (!m_editable || !fitsPane(note) || applyTextEdits(shown, edits) != withCrLf(note)) {
        load(note);
        return;
    }
    m_loading = true;
    m_loaded = note;
    m_pane->applyEdits(edits);
    m_loading = false;
}

bool NoteBinding::write(Occasion occasion)
{
    if (occasion == Occasion::Typing) {
        // A page being composed is not interrupted (a message box of a walk runs its own event
        // loop); the note is written once the walk is over.
        if (m_session.flags().RecordWalkActive) {
            m_timer->start();
            return false;
        }
    }
    // Whatever asked for this write, it covers the keystrokes the timers were waiting on.
    m_timer->stop();
    m_longestWait->stop();
    if (!m_dirty || !m_pane || !m_session.hasRecords() || m_rowId < 0)
        return true;
    // Nothing is written into a book before the check of the whole file has passed (see
    // ReadingSession::ensureBookChecked); a damaged book is refused there, and the note stays in
    // the pane, still marked changed.
    if (!m_session.ensureBookChecked())
        return false;
    // The reader typing on while the file keeps refusing is told once, not at every pause; a
    // movement and the end of the program still tell. A write made while typing waits only a
    // moment for another program's lock, so that the pane never stalls under the reader's
    // fingers; the movement and the end wait the whole busy timeout.
    const bool typing = occasion == Occasion::Typing;
    const bool tellFailure = !typing || !m_failed;
    // An end nobody watches waits only a little longer: the program must be gone within a second.
    const std::optional<int> busyTimeoutMs = typing                     ? std::optional<int>(kTypingBusyTimeoutMs)
                                             : occasion == Occasion::End ? std::optional<int>(kEndBusyTimeoutMs)
                                                                         : std::nullopt;
    const QString typed = m_pane->text();

    // The note is replaced only if the file still holds the note the pane was loaded with. If
    // another program saved a different one meanwhile, the two are merged against that note and
    // the merge is written in its place, unless the file holds it already.
    QString target = typed;
    QString expected = m_loaded;
    std::optional<NoteMerge> merge;
    bool written = false;
    QString failure;
    RecordSet& records = m_session.records();
    try {
        for (int attempt = 0; attempt < kReplaceAttempts && !written; ++attempt) {
            const RecordSet::NoteReplacement replacement =
                records.replaceNote(m_rowId, target, expected, busyTimeoutMs);
            if (replacement.replaced) {
                written = true;
                break;
            }
            const QString& theirs = replacement.stored;
            expected = theirs;
            merge = mergeNotes(m_loaded, typed, theirs);
            target = merge->text;
            // Nothing left of either side: the blank the empty-note rule put there stays.
            if (target.isEmpty())
                target = isBlank(theirs) ? theirs : isBlank(typed) ? typed : QString();
            if (target == theirs)
                written = true;
        }
        if (!written)
            failure = QStringLiteral("Another program kept changing the note of ") + placeName() +
                      QStringLiteral(" while this one was saving it.");
        else
            m_version = records.dataVersion();
    } catch (const std::exception& e) {
        written = false;
        failure = QString::fromUtf8(e.what());
    }
    if (written) {
        m_dirty = false;
        m_failed = false;
        if (target != typed) {
            // The pane shows what the file holds now, edited where the other program changed it.
            adopt(target, target == merge->text ? merge->edits
                                                : QList<TextEdit>{{0, typed.size(), withCrLf(target)}});
        }
        m_loaded = target;
        if (merge && merge->fromBoth && (target != typed || merge->conflicts > 0))
            emit joined(joinedStatus(placeName(), merge->conflicts), merge->conflicts);
        return true;
    }
    // The note stays in the pane, still marked as changed and still belonging to its own section,
    // so nothing typed is lost; the reading position moves on regardless.
    m_failed = true;
    if (occasion == Occasion::End) {
        // Told at the next start: the text typed goes with it, so that the reader can take it up.
        emit notice({QStringLiteral("Your note of ") + placeName() +
                         QStringLiteral(" could not be saved when the program was ended.") + kCrLf + kCrLf + failure +
                         kCrLf + kCrLf + QStringLiteral("The note as it was typed:") + kCrLf + typed,
                     kBookTitle, NoticeIcon::Exclamation});
        return false;
    }
    if (tellFailure)
        emit notice({QStringLiteral("Your note could not be saved.") + kCrLf + kCrLf + failure + kCrLf + kCrLf +
                         QStringLiteral("The note stays in the note pane. Saving it is tried again when you move "
                                        "to another page and when you close the program."),
                     kBookTitle, NoticeIcon::Exclamation});
    return false;
}

void NoteBinding::beforeMove()
{
    // A page composition walks several rows, each a movement of its own. After a refused write
    // the walk's steps do not try again: the reader would get one message (and one wait for a
    // lock) per section. The next movement outside a walk retries.
    if (m_failed && m_session.flags().RecordWalkActive)
        return;
    writePending();
}

void NoteBinding::afterMove()
{
    // While a walk is in progress the current row is only passing by; the pane keeps the note
    // of the first section of the page, to which the walk returns.
    if (m_session.flags().RecordWalkActive || !m_pane || !m_session.hasRecords())
        return;
    // A note that could not be written is kept in the pane rather than replaced.
    if (m_dirty)
        return;
    RecordSet& records = m_session.records();
    const qint64 rowid = records.currentRowId();
    // A search that found nothing has not moved (a page jump probes up to eleven pages so).
    if (rowid == m_rowId && rowid >= 0 && records.followsSearch() && records.NoMatch())
        return;
    QString note;
    QString roman;
    QString page;
    bool readable = rowid >= 0;
    if (readable) {
        try {
            note = records.field(QStringLiteral("note")).toString();
            roman = records.field(QStringLiteral("roman")).toString();
            page = reading::fieldText(records.field(QStringLiteral("page")));
        } catch (const std::exception&) {
            readable = false;
        }
    }
    // The same section with the same note: the pane, its caret and its scrolling stay. A note
    // another program saved meanwhile is shown now, before the reader types over it.
    if (rowid == m_rowId && rowid >= 0 && readable && note == m_loaded)
        return;
    if (rowid == m_rowId && rowid >= 0 && readable && m_pane) {
        adopt(note, mergeNotes(m_loaded, m_pane->text(), note).edits);
        m_version = -1;
        return;
    }
    // A note that cannot be read is not bound: an empty pane written back would overwrite
    // whatever the record holds. An empty record set has no note to show.
    m_rowId = readable ? rowid : -1;
    m_roman = roman;
    m_page = page;
    load(note);
}

}  // namespace core
