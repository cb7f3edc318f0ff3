// File > "&Import Notes..." (Ctrl+I), right after "&Export to Text File": the notes of another
// copy of the book brought into this one (core/commands/note_import.h), and the reader told what
// came of it. Not part of the File menu's array, so the array keeps its indexes.

#include "core/commands/note_import.h"
#include "core/notice.h"
#include "core/reading/note_binding.h"
#include "core/reading/note_merge.h"
#include "core/reading/reading_session.h"
#include "gui/platform/busy_pointer.h"
#include "gui/platform/services.h"
#include "gui/reading/main_window.h"
#include "gui/search/frmAllNotes.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>

void frmMain::setupImportCommand()
{
    mnuImportNotes = new QAction(QStringLiteral("&Import Notes..."), mnuMain[0]);
    mnuImportNotes->setObjectName(QStringLiteral("mnuImportNotes"));
    mnuImportNotes->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_I));
    mnuImportNotes->setShortcutContext(Qt::WindowShortcut);
    mnuMain[0]->insertAction(mnuFile[3], mnuImportNotes);
    connect(mnuImportNotes, &QAction::triggered, this, [this] { importNotes(); });
}

void frmMain::importNotes()
{
    if (!hasRecords() || !m_session->database())
        return;
    platform::SaveDialogSettings dialog;
    dialog.title = QStringLiteral("Import Notes");
    dialog.filter = QStringLiteral("Books and notes files (*.mdb *.md)|*.mdb *.md|All Files (*)|*");
    dialog.initialFolder = QDir::homePath();
    const std::optional<QString> chosen = platform::services().openFileName(this, dialog);
    if (!chosen || chosen->isEmpty())
        return;
    // The note being typed goes into the book first, so the import merges with it; a write the
    // book refuses has been told, and the import waits until it is written.
    if (!m_session->notes().writePending() || !m_session->ensureBookChecked())
        return;
    core::commands::NoteImport outcome;
    {
        platform::BusyPointer busy;
        outcome = core::commands::importNotes(m_session->database()->path(), *chosen);
    }
    // The note pane and the lists show the notes as the book holds them now.
    m_session->notes().refresh();
    platform::showMessage(this, outcome.message(*chosen), core::kBookTitle,
                          outcome.ok ? platform::Icon::Information : platform::Icon::Exclamation);
    if (!outcome.ok)
        return;
    if (outcome.joined > 0) {
        // The joined notes, for the reader to review: All Notes lists the notes holding the
        // separator line.
        showAllNotes();
        if (auto* notes = qobject_cast<frmAllNotes*>(openWindow(QStringLiteral("frmAllNotes"))))
            notes->txtFilter->setText(core::noteMergeSeparator());
    } else if (auto* notes = qobject_cast<frmAllNotes*>(openWindow(QStringLiteral("frmAllNotes")))) {
        notes->refresh();
    }
}
