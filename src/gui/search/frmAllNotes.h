#pragma once
// All notes in one list: every section whose note holds more than blanks, in reading order, with
// its section number, its page and the note's first line; a filter box narrows the list, Enter
// or a double-click shows the page that begins with the section, and "&Export..." saves the
// listed notes as one Markdown file. Not modal; the list is read again whenever the reader comes
// back to the window, so it follows the notes typed meanwhile.

#include "core/search/all_notes.h"

#include <QList>
#include <QWidget>

namespace core {
class ReadingSession;
}
namespace platform {
class CommonDialog;
}

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class frmAllNotes : public QWidget {
    Q_OBJECT
public:
    // Export uses the reading window's common dialog, which keeps its choices between uses.
    frmAllNotes(QWidget* parent, core::ReadingSession& session, platform::CommonDialog& dialog);

    // Writes a note still being typed in the note pane, then reads the list again from the book;
    // the filter and the selected section stay.
    void refresh();
    // The page that begins with the selected section, in the record set in use.
    void showSelectedSection();
    // The save dialog, then the listed notes as Markdown.
    void exportNotes();

    // The entries listed now, in list order.
    const QList<core::search::NoteEntry>& listed() const { return m_listed; }

    QLabel* lblFilter = nullptr;
    QLineEdit* txtFilter = nullptr;
    QTreeWidget* lstNotes = nullptr;
    QPushButton* cmdExport = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill();

    core::ReadingSession& m_session;
    platform::CommonDialog& m_dialog;
    QList<core::search::NoteEntry> m_all;
    QList<core::search::NoteEntry> m_listed;
    // Read since the window last lost the activation: coming back need not read it again.
    bool m_fresh = false;
};
