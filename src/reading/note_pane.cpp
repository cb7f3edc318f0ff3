// The note pane: txtNote is bound to the note of the current record. A changed note is written
// into the record being left before every movement of the record set and when the window closes,
// and also two seconds after the last keystroke, so that a crash or a power cut costs the reader
// at most the last two seconds of typing.
//
// The pane remembers which record its text belongs to (m_noteRowId), so a note is always written
// into the section it was typed for, whatever row the record set has moved to meanwhile.

#include "core/globals.h"
#include "platform/services.h"
#include "platform/text_box.h"
#include "reading/main_window.h"

#include <QTimer>

namespace {
constexpr int kNoteWriteDelayMs = 2000;
}  // namespace

void frmMain::setupNotePane()
{
    m_noteWriteTimer = new QTimer(this);
    m_noteWriteTimer->setObjectName(QStringLiteral("tmrNoteWrite"));
    m_noteWriteTimer->setSingleShot(true);
    m_noteWriteTimer->setInterval(kNoteWriteDelayMs);
    connect(m_noteWriteTimer, &QTimer::timeout, this, [this] { writeNoteWhileTyping(); });
    connect(txtNote, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loadingNote && m_noteRowId >= 0) {
            m_noteDirty = true;
            m_noteWriteTimer->start();
        }
    });
    connect(txtNote, &platform::TextBox::focusLost, this, [this] { applyEmptyNoteRule(); });
    connect(txtNote, &platform::TextBox::mouseMoved, this, [this] { applyEmptyNoteRule(); });
}

void frmMain::applyEmptyNoteRule()
{
    // The space counts as a change, so it is written at the next movement like any edit.
    if (txtNote->text().isEmpty())
        txtNote->setText(QStringLiteral(" "));
}

bool frmMain::writePendingNote()
{
    return writeNote(true);
}

void frmMain::writeNoteWhileTyping()
{
    // A page being composed is not interrupted (a message box of a walk runs its own event loop);
    // the note is written once the walk is over.
    if (app::globals().RecordWalkActive) {
        m_noteWriteTimer->start();
        return;
    }
    // The reader typing on while the file keeps refusing is told once, not at every pause; a
    // movement and the end of the program still tell. A write made while typing waits only a
    // moment for another program's lock, so that the pane never stalls under the reader's
    // fingers; the movement and the end wait the whole busy timeout.
    if (m_database)
        m_database->setBusyTimeout(100);
    writeNote(!m_noteWriteFailed);
    if (m_database)
        m_database->setBusyTimeout(app::BookDatabase::kBusyTimeout);
}

bool frmMain::writeNote(bool tellFailure)
{
    // Whatever asked for this write, it covers the keystrokes the timer was waiting on.
    m_noteWriteTimer->stop();
    if (!m_noteDirty || !m_records || m_noteRowId < 0)
        return true;
    try {
        m_records->writeNote(m_noteRowId, txtNote->text());
        m_noteDirty = false;
        m_noteWriteFailed = false;
        return true;
    } catch (const std::exception& e) {
        // The note stays in the pane, still marked as changed and still belonging to its own
        // section, so nothing typed is lost; the reading position moves on regardless.
        m_noteWriteFailed = true;
        if (!tellFailure)
            return false;
        platform::showMessage(this,
                              QStringLiteral("Your note could not be saved.") + app::kCrLf + app::kCrLf +
                                  QString::fromUtf8(e.what()) + app::kCrLf + app::kCrLf +
                                  QStringLiteral("The note stays in the note pane. Saving it is tried again "
                                                 "when you move to another page and when you close the "
                                                 "program."),
                              app::kBookTitle, platform::Icon::Exclamation);
        return false;
    }
}

void frmMain::noteBeforeMove()
{
    // A page composition walks several rows, each a movement of its own. After a refused write
    // the walk's steps do not try again: the reader would get one message (and one wait for a
    // lock) per section. The next movement outside a walk retries.
    if (m_noteWriteFailed && app::globals().RecordWalkActive)
        return;
    writePendingNote();
}

void frmMain::loadNoteFromRecord()
{
    // While a walk is in progress the current row is only passing by; the pane keeps the note
    // of the first section of the page, to which the walk returns.
    if (app::globals().RecordWalkActive || !m_records)
        return;
    // A note that could not be written is kept in the pane rather than replaced.
    if (m_noteDirty)
        return;
    const qint64 rowid = m_records->currentRowId();
    if (rowid == m_noteRowId && rowid >= 0)
        return;
    m_loadingNote = true;
    m_noteRowId = rowid;
    if (rowid >= 0) {
        try {
            txtNote->setText(m_records->field(QStringLiteral("note")).toString());
        } catch (const std::exception&) {
            // A note that cannot be read is not bound: an empty pane written back would
            // overwrite whatever the record holds.
            txtNote->setText(QString());
            m_noteRowId = -1;
        }
    } else {
        // An empty record set has no note to show.
        txtNote->setText(QString());
    }
    m_loadingNote = false;
}
