// The note pane: txtNote is the session's note pane, bound to the note of the current record (see
// core/note_binding.h). The window reports the pane's changes and the moments the empty-note rule
// applies; loading, writing and the timer belong to the binding.

#include "core/globals.h"
#include "core/reading/note_binding.h"
#include "core/reading/note_insertion.h"
#include "gui/platform/services.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"

QString frmMain::NoteBox::text() const
{
    return box->text();
}

void frmMain::NoteBox::setText(const QString& text)
{
    box->setText(text);
}

bool frmMain::NoteBox::isEmpty() const
{
    return box->isEmpty();
}

void frmMain::NoteBox::setReadOnly(bool readOnly)
{
    box->setReadOnly(readOnly);
}

int frmMain::NoteBox::caret() const
{
    return box->fromEditorPosition(box->textCursor().position());
}

void frmMain::NoteBox::setCaret(int position)
{
    box->setSelStart(position);
}

void frmMain::setupNotePane()
{
    m_noteBox.box = txtNote;
    app::NoteBinding& notes = m_session->notes();
    notes.setPane(&m_noteBox);
    // What is pasted or dropped is held to the limits of a loaded note: refused whole, and told.
    txtNote->setInsertionGuard([this](const QString& text, bool dropped, int from, int to) {
        const QString plain = txtNote->toPlainText();
        const QStringView all(plain);
        const QString refusal = app::refusedInsertion(all.left(from), all.mid(to), text, dropped);
        if (refusal.isEmpty())
            return true;
        platform::showMessage(this, refusal, app::kBookTitle, platform::Icon::Exclamation);
        return false;
    });
    connect(txtNote, &QPlainTextEdit::textChanged, this, [this] { m_session->notes().paneEdited(); });
    connect(txtNote, &platform::TextBox::focusLost, this, [this] { m_session->notes().applyEmptyNoteRule(); });
    connect(txtNote, &platform::TextBox::mouseMoved, this, [this] { m_session->notes().applyEmptyNoteRule(); });
    // Coming back to the pane shows a note another program saved meanwhile, before any typing.
    connect(txtNote, &platform::TextBox::focusGained, this, [this] { m_session->notes().refresh(); });
}

bool frmMain::writePendingNote()
{
    return m_session->notes().writePending();
}

bool frmMain::noteChanged() const
{
    return m_session->notes().changed();
}
