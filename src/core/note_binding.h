#pragma once
// The note pane's binding to the note field of the session's record set. A changed note is
// written into the record being left before every movement of the record set and when the program
// ends, and also two seconds after the last keystroke, so that a crash or a power cut costs the
// reader at most the last two seconds of typing.
//
// The binding remembers which record the pane's text belongs to, so a note is always written into
// the section it was typed for, whatever row the record set has moved to meanwhile.

#include "core/notice.h"

#include <QObject>
#include <QString>

class QTimer;

namespace app {

class ReadingSession;

// The pane the binding loads notes into and reads the reader's text from: the window's note box,
// or a stand-in. Every change of its text, typed or set through setText, is reported to
// NoteBinding::paneEdited by the pane's owner.
class NotePane {
public:
    virtual QString text() const = 0;
    virtual void setText(const QString& text) = 0;

protected:
    ~NotePane() = default;
};

class NoteBinding : public QObject {
    Q_OBJECT
public:
    static constexpr int kWriteDelayMs = 2000;
    // How long a write made while the reader types waits for another program's lock.
    static constexpr int kTypingBusyTimeoutMs = 100;

    explicit NoteBinding(ReadingSession& session);

    // Without a pane nothing is loaded or written.
    void setPane(NotePane* pane);

    // The pane's text changed. A change the binding makes itself, loading a note, is not one.
    void paneEdited();
    // A pane left empty (it lost the focus, or the pointer passed over it) becomes one blank,
    // which counts as a change like any edit.
    void applyEmptyNoteRule();
    // Writes a changed note into its record now, waiting the whole busy timeout for a lock. False
    // when the write failed: the reader has been told, the note stays in the pane and is tried
    // again at the next movement.
    bool writePending();

    bool changed() const { return m_dirty; }
    // The record the pane's text belongs to; -1 when none.
    qint64 rowId() const { return m_rowId; }
    // The note as it was loaded into the pane (or as last written from it).
    const QString& loadedText() const { return m_loaded; }
    // Writes the changed note two seconds after the last change (objectName "tmrNoteWrite").
    QTimer* writeTimer() const { return m_timer; }

    // The record set's steps around every movement; the session calls them.
    void beforeMove();
    void afterMove();

signals:
    void notice(const app::Notice& notice);

private:
    enum class Occasion { Movement, Typing };
    // The one write of the pane's text into the record it belongs to.
    bool write(Occasion occasion);

    ReadingSession& m_session;
    NotePane* m_pane = nullptr;
    QTimer* m_timer;
    qint64 m_rowId = -1;
    QString m_loaded;
    bool m_dirty = false;    // changed since it was loaded
    bool m_loading = false;
    bool m_failed = false;   // the last write was refused; retried at the next movement
};

}  // namespace app
