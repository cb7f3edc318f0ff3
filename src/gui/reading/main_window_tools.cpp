// The tools' windows of the reading window, each made when it is opened with the session (and,
// where it must, this window's narrow interface) and destroyed when it closes.

#include "gui/reading/main_window.h"

#include "gui/bookmarks/frmAddBookMark.h"
#include "gui/bookmarks/frmBookMark.h"
#include "gui/commands/frmAbout.h"
#include "gui/commands/frmGoto.h"
#include "gui/commands/frmTempWindow.h"
#include "gui/commands/frmoptions.h"
#include "gui/feast/frmFeast.h"
#include "gui/platform/text_box.h"
#include "gui/search/frmHeaders.h"
#include "gui/search/frmNoteSearch.h"
#include "gui/search/frmQuery.h"

void frmMain::showQueryDialog()
{
    if (!hasRecords())
        return;
    showWindow(QStringLiteral("frmQuery"), [this] { return new frmQuery(this, *m_session, *this); });
}

void frmMain::showHeadersIndex()
{
    if (!hasRecords())
        return;
    showWindow(QStringLiteral("frmHeaders"), [this] { return new frmHeaders(this, *m_session); });
}

void frmMain::showNoteSearch()
{
    showWindow(QStringLiteral("frmNoteSearch"), [this] { return new frmNoteSearch(this, *m_session, *this); });
}

void frmMain::showGotoPage()
{
    showWindow(QStringLiteral("frmGoto"), [this] { return new frmGoto(this, *m_session); });
}

void frmMain::showAddBookmark()
{
    showWindow(QStringLiteral("frmAddBookMark"), [this] { return new frmAddBookMark(this, *m_session, *this); });
}

void frmMain::showEditBookmarks()
{
    showWindow(QStringLiteral("frmBookMark"), [this] { return new frmBookMark(this, *this); });
}

void frmMain::showFeastWizard()
{
    showWindow(QStringLiteral("frmFeast"), [this] { return new frmFeast(this, *m_session, *cdlPrint); });
}

void frmMain::showOptions()
{
    showWindow(QStringLiteral("frmoptions"), [this] { return new frmoptions(this, *this); });
}

void frmMain::showAbout()
{
    showWindow(QStringLiteral("frmAbout"), [this] { return new frmAbout(this); });
}

void frmMain::showTempWindow()
{
    // The window is a snapshot of this moment: an open one goes, and a fresh one takes its place.
    if (QWidget* open = openWindow(QStringLiteral("frmTempWindow"))) {
        open->close();
        delete open;
    }
    showWindow(QStringLiteral("frmTempWindow"), [this] { return new frmTempWindow(this, txtMain->text()); });
}
