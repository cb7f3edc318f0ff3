// The tools' windows of the reading window, each made when it is opened with the session (and,
// where it must, this window's narrow interface) and destroyed when it closes.

#include "reading/main_window.h"

#include "bookmarks/frmAddBookMark.h"
#include "bookmarks/frmBookMark.h"
#include "commands/frmAbout.h"
#include "commands/frmGoto.h"
#include "commands/frmTempWindow.h"
#include "commands/frmoptions.h"
#include "feast/frmFeast.h"
#include "platform/text_box.h"
#include "search/frmHeaders.h"
#include "search/frmNoteSearch.h"
#include "search/frmQuery.h"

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
