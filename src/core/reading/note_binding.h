#pragma once
// The note pane's binding to the note field of the session's record set. A changed note is
// written into the record being left before every movement of the record set and when the program
// ends, and also while the reader types: two seconds after the last keystroke, and at the latest
// two seconds after the first keystroke not yet written, so that a crash or a power cut costs the
// reader at most the last two seconds of typing, however steadily they type.
//
// The binding remembers which record the pane's text belongs to, so a note is always written into
// the section it was typed for, whatever row the record set has moved to meanwhile.
//
// A write replaces only the note the pane was loaded with. When another program (a second copy of
// this one, say) has saved a different note for the section meanwhile, the two are merged against
// the note this copy last loaded or wrote (see note_merge.h): both sides' changes are kept, the
// merged note is written, the pane is edited into it where the other program changed it (the
// caret, the selection and the undo history stay), and the pane's status tells the reader,
// without a box that would take the keys being typed. A pane with no change of its own takes the
// note under it the same way as soon as the reader comes back to it.
//
// A note too long for the pane to edit comfortably (see fitsPane) is shown in part, read only,
// with a word saying so, and never written back: the note stays whole in the book.

#include "core/notice.h"
#include "core/reading/note_merge.h"

#include <QObject>
#include <QString>

class QTimer;

namespace core {

class ReadingSession;

// The pane the binding loads notes into and reads the reader's text from: the window's note box,
// or a stand-in. Every change of its text, typed or set through setText, is reported to
// NoteBinding::paneEdited by the pane's owner.
class NotePane {
public:
    virtual QString text() const = 0;
    // Shows the text from its beginning.
    virtual void setText(const QString& text) = 0;
    // Without building the text.
    virtual bool isEmpty() const { return text().isEmpty(); }
    // A pane that shows part of a note takes no typing.
    virtual void setReadOnly(bool) {}
    // The insertion point, as a position in text().
    virtual int caret() const { return 0; }
    virtual void setCaret(int) {}
    // Makes the replacements (positions in text()) as edits of what is shown, the caret and the
    // selection moving with the text around them, so that the reader types on where they were.
    virtual void applyEdits(const QList<TextEdit>& edits);

protected:
    ~NotePane() = default;
};

class NoteBinding : public QObject {
    Q_OBJECT
public:
    static constexpr int kWriteDelayMs = 2000;
    // How long a write made while the reader types waits for another program's lock.
    static constexpr int kTypingBusyTimeoutMs = 100;
    // How long the write at an end by a signal waits for it.
    static constexpr int kEndBusyTimeoutMs = 300;
    // The longest note, and the longest line of a note, that the pane shows for editing. A text
    // box lays out a line in time that grows with the square of its length (a line of 100,000
    // characters without a blank takes a sixth of a second a keystroke), and a note of millions of
    // characters would be written whole every two seconds while the reader types.
    static constexpr qsizetype kPaneNoteLimit = 1000000;
    static constexpr qsizetype kPaneLineLimit = 20000;
    // The line between the note another program saved and the text typed here.
    static const QString& conflictSeparator();

    explicit NoteBinding(ReadingSession& session);

    // Without a pane nothing is loaded or written.
    void setPane(NotePane* pane);

    // The pane's text changed. A change the binding makes itself, loading a note, is not one.
    void paneEdited();
    // A pane left empty (it lost the focus, or the pointer passed over it) becomes one blank,
    // which counts as a change like any edit; unless the section has a note in the file by now,
    // which the pane then shows.
    void applyEmptyNoteRule();
    // The reader comes back to the pane (it gets the focus, the window is activated): a pane
    // without a change of its own shows the note as the file holds it now.
    void refresh();
    // Writes a changed note into its record now, waiting the whole busy timeout for a lock. False
    // when the write failed: the reader has been told, the note stays in the pane and is tried
    // again at the next movement.
    bool writePending();
    // The same at an end of the program that nobody watches (a signal): the lock is waited for
    // only kEndBusyTimeoutMs, and a failure's notice holds the note as typed, to be kept for the
    // next start.
    bool writeAtEnd();

    bool changed() const { return m_dirty; }
    // The record the pane's text belongs to; -1 when none.
    qint64 rowId() const { return m_rowId; }
    // The note as it was loaded into the pane (or as last written from it), as the file holds it.
    const QString& loadedText() const { return m_loaded; }
    // The whole note of the pane's section as the reader has it, CR LF line breaks: the pane's
    // text, or the whole note when the pane shows only a part of it.
    QString noteText() const;
    // Writes the changed note two seconds after the last change (objectName "tmrNoteWrite").
    QTimer* writeTimer() const { return m_timer; }

    // True when the pane can show the whole note for editing.
    static bool fitsPane(const QString& note);
    // What the pane shows of a note too long for it: its beginning and a word saying so.
    static QString paneExcerpt(const QString& note);

    // The record set's steps around every movement; the session calls them.
    void beforeMove();
    void afterMove();

signals:
    void notice(const core::Notice& notice);
    // A note was merged with changes another program saved meanwhile; a sentence for the pane's
    // status, not a box, and the number of hunks that hold both versions around the separator.
    void joined(const QString& status, int conflicts);

private:
    enum class Occasion { Movement, Typing, End };
    // The one write of the pane's text into the record it belongs to.
    bool write(Occasion occasion);
    // Puts the note of the current record into the pane.
    void load(const QString& note);
    // Shows the note the file holds now for the pane's own section, through edits where the pane
    // can edit it: only what differs from the pane's text changes.
    void adopt(const QString& note, const QList<TextEdit>& edits);
    // How the reader names the section of the pane: "section 7", "the unnumbered section on page 3".
    QString placeName() const;

    ReadingSession& m_session;
    NotePane* m_pane = nullptr;
    QTimer* m_timer;
    // Writes the changed note two seconds after its first change not yet written, however the
    // typing goes on (objectName "tmrNoteLongestWait").
    QTimer* m_longestWait;
    qint64 m_rowId = -1;
    QString m_loaded;
    QString m_roman;         // of the pane's record
    QString m_page;
    qint64 m_version = -1;   // the file's data version when the note was loaded
    bool m_dirty = false;    // changed since it was loaded
    bool m_loading = false;
    bool m_editable = true;
    bool m_failed = false;   // the last write was refused; retried at the next movement
};

}  // namespace core
