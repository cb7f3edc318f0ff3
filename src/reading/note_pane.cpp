// The note pane: txtNote is bound to the note of the current record. A changed note is written
// into the record being left before every movement of the record set and when the window closes.

#include "app/globals.h"
#include "platform/services.h"
#include "platform/text_box.h"
#include "reading/main_window.h"

void frmMain::setupNotePane()
{
    connect(txtNote, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_loadingNote && m_noteRowId >= 0)
            m_noteDirty = true;
    });
    connect(txtNote, &platform::TextBox::focusLost, this, [this] { applyEmptyNoteRule(); });
    connect(txtNote, &platform::TextBox::mouseMoved, this, [this] { applyEmptyNoteRule(); });
}

void frmMain::applyEmptyNoteRule()
{
    if (txtNote->text().isEmpty())
        txtNote->setText(QStringLiteral(" "));
}

bool frmMain::writePendingNote()
{
    if (!m_noteDirty || !m_records || m_noteRowId < 0)
        return true;
    try {
        m_records->writeNote(m_noteRowId, txtNote->text());
        m_noteDirty = false;
        return true;
    } catch (const std::exception& e) {
        // The note stays in the pane, still marked as changed, so nothing typed is lost; the
        // write is tried again at the next movement and when the program ends.
        platform::showMessage(this,
                              QStringLiteral("Your note could not be saved.") + app::kCrLf + app::kCrLf +
                                  QString::fromUtf8(e.what()),
                              app::kBookTitle, platform::Icon::Exclamation);
        return false;
    }
}

void frmMain::noteBeforeMove()
{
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
    if (rowid >= 0) {
        QString note;
        try {
            note = m_records->field(QStringLiteral("note")).toString();
        } catch (const std::exception&) {
        }
        txtNote->setText(note);
    }
    m_noteRowId = rowid;
    m_loadingNote = false;
}
