// The menu commands of the reading window: one handler per menu array, switching on the item's
// index, and the commands that have no window of their own (copy, the note pane switch, sections
// per page, font size), export and print.

#include "core/commands/page_export.h"
#include "gui/commands/printing.h"
#include "gui/commands/save_as.h"
#include "core/book_database.h"
#include "core/reader_settings.h"
#include "core/notice.h"
#include "gui/platform/common_dialog.h"
#include "gui/platform/event_filter.h"
#include "gui/platform/services.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopeGuard>

using core::readerSettings;

namespace {

// True when a menu item of the window carries the key sequence pressed (and can run).
bool belongsToMenu(const frmMain* main, const QKeyEvent* key)
{
    const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    const QList<QAction*> actions = main->menuBar()->findChildren<QAction*>();
    for (const QAction* action : actions) {
        if (!action->isEnabled() || action->isSeparator())
            continue;
        for (const QKeySequence& shortcut : action->shortcuts()) {
            if (shortcut.matches(pressed) == QKeySequence::ExactMatch)
                return true;
        }
    }
    return false;
}

void copyPageSelection(frmMain* w)
{
    const QString selected = w->txtMain->selText();
    if (selected.size() > 1) {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(selected);
    } else {
        platform::showMessage(w, QStringLiteral("Please highlight some text first"), core::kBookTitle,
                              platform::Icon::Information);
    }
}

void switchNoteWindow(frmMain* w)
{
    readerSettings().editDisplay([](core::DisplaySettings& d) { d.ViewNote = !d.ViewNote; });
    w->mnuView[2]->setChecked(readerSettings().display().ViewNote);
    w->MainFormResize();
}

void mnuFile_Click(frmMain* w, int index)
{
    switch (index) {
    case 0: w->printPage(); break;
    case 2: w->ExportText(); break;
    case 4:
        // The window's closing writes the settings and ends the program.
        w->close();
        break;
    default: break;
    }
}

void mnuEdit_Click(frmMain* w, int index)
{
    if (index == 0)
        copyPageSelection(w);
}

void mnuView_Click(frmMain* w, int index)
{
    switch (index) {
    case 0: w->showTempWindow(); break;
    case 1: w->showHeadersIndex(); break;
    case 2: switchNoteWindow(w); break;
    default: break;
    }
}

void mnuPara_Click(frmMain* w, int index)
{
    core::SessionFlags& flags = w->session().flags();
    flags.ListsUpdating = true;
    for (int n = 1; n <= 10; ++n)
        w->mnuPara[n]->setChecked(false);
    readerSettings().editDisplay([index](core::DisplaySettings& d) { d.ParagraphsPerPage = qint16(index); });
    w->mnuPara[index]->setChecked(true);
    w->ApplyFontSettings();
    flags.ListsUpdating = false;
}

void mnuFont_Click(frmMain* w, int index)
{
    for (QAction* item : w->mnuFont)
        item->setChecked(false);
    readerSettings().editDisplay([index](core::DisplaySettings& d) { d.FontSize = frmMain::kFontSizes[index]; });
    w->mnuFont[index]->setChecked(true);
    w->ApplyFontSettings();
}

void mnuTools_Click(frmMain* w, int index)
{
    switch (index) {
    case 1: w->showOptions(); break;
    case 3:
        if (!w->mnuView[2]->isChecked())
            switchNoteWindow(w);
        w->showNoteSearch();
        break;
    case 4: w->showGotoPage(); break;
    case 6: w->showFeastWizard(); break;
    default: break;
    }
}

}  // namespace

void frmMain::setupMenuCommands()
{
    auto connectArray = [this](QAction* const* items, int first, int last, void (*handler)(frmMain*, int)) {
        for (int i = first; i <= last; ++i) {
            if (items[i] && !items[i]->isSeparator())
                connect(items[i], &QAction::triggered, this, [this, handler, i] { handler(this, i); });
        }
    };
    connectArray(mnuFile, 0, 4, mnuFile_Click);
    connectArray(mnuEdit, 0, 0, mnuEdit_Click);
    connectArray(mnuView, 0, 2, mnuView_Click);
    connectArray(mnuPara, 1, 10, mnuPara_Click);
    connectArray(mnuFont, 0, 4, mnuFont_Click);
    connectArray(mnuTools, 1, 6, mnuTools_Click);
    connect(mnuHelp, &QAction::triggered, this, [this] { showAbout(); });

    // Qt's text boxes claim Ctrl+C, Ctrl+X, Ctrl+A and their like for themselves before a
    // shortcut is looked for. In this window those keys are the menu's: the filter declines the
    // claim for every key sequence a menu item carries, so the item runs instead.
    auto* keys = new platform::EventFilter(this, [this](QObject*, QEvent* event) {
        if (event->type() != QEvent::ShortcutOverride || !belongsToMenu(this, static_cast<QKeyEvent*>(event)))
            return false;
        event->ignore();
        return true;
    });
    for (QWidget* box : {static_cast<QWidget*>(txtMain), static_cast<QWidget*>(txtNote),
                         static_cast<QWidget*>(txtFind)})
        box->installEventFilter(keys);
}

void frmMain::ExportText()
{
    // A failed write is told by the command: a save that looked like a success would lose the
    // page the reader meant to keep.
    commands::saveTextFileAs(this, *cdlPrint, QStringLiteral("Save current page as text"), [this] {
        return core::commands::composeExportText(windowTitle(), txtMain->text(), m_session->notes().noteText());
    });
}

void frmMain::printPage()
{
    cdlPrint->CancelError = true;
    const auto cancelOff = qScopeGuard([this] { cdlPrint->CancelError = false; });
    if (!cdlPrint->ShowPrinter(this))
        return;
    commands::PrintCopies = cdlPrint->Copies;
    const std::optional<QString> text = printText();
    if (!text)
        return;
    // A printing failure ends the command silently, like a cancelled dialog.
    commands::PrintText(cdlPrint->printer(), *text, cdlPrint->Copies, this);
}

std::optional<QString> frmMain::printText()
{
    QVariant page;
    if (hasRecords() && records().hasCurrent()) {
        try {
            page = records().field(QStringLiteral("page"));
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
    return core::commands::composePrintText(txtMain->text(), page);
}
