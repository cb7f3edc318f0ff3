// The note pane: txtNote is the session's note pane, bound to the note of the current record (see
// core/note_binding.h). The window reports the pane's changes and the moments the empty-note rule
// applies; loading, writing and the timer belong to the binding.

#include "core/notice.h"
#include "core/reading/note_binding.h"
#include "core/reading/note_insertion.h"
#include "gui/platform/services.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

namespace {

// How long the pane's status stays on the bar.
constexpr int kStatusShownMs = 30000;

}  // namespace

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

void frmMain::NoteBox::applyEdits(const QList<core::TextEdit>& edits)
{
    // Positions in the editor, all taken before the first edit: the edits are made from the last
    // to the first, so those before each one still hold.
    struct Span {
        int from;
        int to;
        QString text;
    };
    QList<Span> spans;
    for (const core::TextEdit& e : edits) {
        QString text = e.inserted;
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        spans.append({box->toEditorPosition(int(e.position)), box->toEditorPosition(int(e.position + e.removed)),
                      text});
    }
    // The caret and the anchor of the selection keep their place in the text around them; text
    // put in at the caret goes after it, where the reader has not typed yet. Inside replaced text
    // (the lines both changed, now in both versions) they keep their place in the reader's own
    // version, which ends the replacement, or else in what begins it.
    const QTextCursor before = box->textCursor();
    const QString shown = box->document()->toPlainText();
    const auto moved = [&spans, &shown](int at) {
        int shift = 0;
        for (const Span& s : spans) {
            if (at <= s.from)
                break;
            if (at < s.to) {
                const int length = int(s.text.size());
                const QStringView tail = QStringView(shown).mid(at, s.to - at);
                const QStringView head = QStringView(shown).mid(s.from, at - s.from);
                if (s.text.endsWith(tail))
                    return s.from + shift + length - int(tail.size());
                if (s.text.startsWith(head))
                    return s.from + shift + int(head.size());
                return s.from + shift + length;
            }
            shift += int(s.text.size()) - (s.to - s.from);
        }
        return at + shift;
    };
    const int anchor = moved(before.anchor());
    const int position = moved(before.position());
    QTextCursor edit(box->document());
    edit.beginEditBlock();
    for (auto it = spans.crbegin(); it != spans.crend(); ++it) {
        edit.setPosition(it->from);
        edit.setPosition(it->to, QTextCursor::KeepAnchor);
        edit.insertText(it->text);
    }
    edit.endEditBlock();
    QTextCursor after(box->document());
    after.setPosition(anchor);
    after.setPosition(position, QTextCursor::KeepAnchor);
    box->setTextCursor(after);
}

void frmMain::setupNotePane()
{
    lblNoteStatus = new QLabel(cmdBar);
    lblNoteStatus->setObjectName(QStringLiteral("lblNoteStatus"));
    lblNoteStatus->setAccessibleName(QStringLiteral("Note status"));
    // The bar is dragged wherever the pointer is on it.
    lblNoteStatus->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblNoteStatus->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblNoteStatus->setMinimumWidth(0);
    lblNoteStatus->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* bar = new QHBoxLayout(cmdBar);
    bar->setContentsMargins(4, 0, 4, 0);
    bar->addStretch(1);
    bar->addWidget(lblNoteStatus, 1);
    auto* statusTimer = new QTimer(this);
    statusTimer->setObjectName(QStringLiteral("tmrNoteStatus"));
    statusTimer->setSingleShot(true);
    statusTimer->setInterval(kStatusShownMs);
    connect(statusTimer, &QTimer::timeout, this, [this] {
        lblNoteStatus->clear();
        lblNoteStatus->setToolTip(QString());
        txtNote->setAccessibleDescription(QString());
    });

    m_noteBox.box = txtNote;
    core::NoteBinding& notes = m_session->notes();
    notes.setPane(&m_noteBox);
    // What is pasted or dropped is held to the limits of a loaded note: refused whole, and told.
    txtNote->setInsertionGuard([this](const QString& text, bool dropped, int from, int to) {
        const QString plain = txtNote->toPlainText();
        const QStringView all(plain);
        const QString refusal = core::refusedInsertion(all.left(from), all.mid(to), text, dropped);
        if (refusal.isEmpty())
            return true;
        platform::showMessage(this, refusal, core::kBookTitle, platform::Icon::Exclamation);
        return false;
    });
    connect(txtNote, &QPlainTextEdit::textChanged, this, [this] { m_session->notes().paneEdited(); });
    connect(txtNote, &platform::TextBox::focusLost, this, [this] { m_session->notes().applyEmptyNoteRule(); });
    connect(txtNote, &platform::TextBox::mouseMoved, this, [this] { m_session->notes().applyEmptyNoteRule(); });
    // Coming back to the pane shows a note another program saved meanwhile, before any typing.
    connect(txtNote, &platform::TextBox::focusGained, this, [this] { m_session->notes().refresh(); });
    // A note joined with another copy's changes is told on the bar, not in a box: the reader may
    // be typing, and a box would take the keys.
    connect(&notes, &core::NoteBinding::joined, this, [this, statusTimer](const QString& status, int) {
        lblNoteStatus->setText(lblNoteStatus->fontMetrics().elidedText(status, Qt::ElideRight,
                                                                       qMax(cmdBar->width() / 2, 1)));
        lblNoteStatus->setToolTip(status);
        txtNote->setAccessibleDescription(status);
        statusTimer->start();
    });
}

bool frmMain::writePendingNote()
{
    return m_session->notes().writePending();
}

bool frmMain::noteChanged() const
{
    return m_session->notes().changed();
}
