#include "core/note_binding.h"

#include "core/book_database.h"
#include "core/globals.h"
#include "core/reading_session.h"

#include <QTimer>

namespace app {

NoteBinding::NoteBinding(ReadingSession& session) : QObject(&session), m_session(session), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("tmrNoteWrite"));
    m_timer->setSingleShot(true);
    m_timer->setInterval(kWriteDelayMs);
    connect(m_timer, &QTimer::timeout, this, [this] { write(Occasion::Typing); });
}

void NoteBinding::setPane(NotePane* pane)
{
    m_pane = pane;
}

void NoteBinding::paneEdited()
{
    if (!m_loading && m_rowId >= 0) {
        m_dirty = true;
        m_timer->start();
    }
}

void NoteBinding::applyEmptyNoteRule()
{
    if (m_pane && m_pane->text().isEmpty())
        m_pane->setText(QStringLiteral(" "));
}

bool NoteBinding::writePending()
{
    return write(Occasion::Movement);
}

bool NoteBinding::write(Occasion occasion)
{
    BookDatabase* database = m_session.database();
    if (occasion == Occasion::Typing) {
        // A page being composed is not interrupted (a message box of a walk runs its own event
        // loop); the note is written once the walk is over.
        if (m_session.flags().RecordWalkActive) {
            m_timer->start();
            return false;
        }
    }
    // Whatever asked for this write, it covers the keystrokes the timer was waiting on.
    m_timer->stop();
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
    if (typing && database)
        database->setBusyTimeout(kTypingBusyTimeoutMs);
    const QString typed = m_pane->text();
    bool written = false;
    QString failure;
    try {
        m_session.records().writeNote(m_rowId, typed);
        written = true;
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (typing && database)
        database->setBusyTimeout(BookDatabase::kBusyTimeout);
    if (written) {
        m_loaded = typed;
        m_dirty = false;
        m_failed = false;
        return true;
    }
    // The note stays in the pane, still marked as changed and still belonging to its own section,
    // so nothing typed is lost; the reading position moves on regardless.
    m_failed = true;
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
    if (rowid == m_rowId && rowid >= 0)
        return;
    m_loading = true;
    m_rowId = rowid;
    QString note;
    if (rowid >= 0) {
        try {
            note = records.field(QStringLiteral("note")).toString();
        } catch (const std::exception&) {
            // A note that cannot be read is not bound: an empty pane written back would
            // overwrite whatever the record holds.
            m_rowId = -1;
        }
    }
    // An empty record set has no note to show.
    m_loaded = note;
    m_pane->setText(note);
    m_loading = false;
}

}  // namespace app
