/*
 * Gives four frmMain methods empty bodies, so calling them changes nothing.
 */
#include "reading/main_window.h"

void frmMain::setupBookmarkMenu()
{
}

void frmMain::CreateMenu()
{
}

void frmMain::showAddBookmark()
{
}

void frmMain::showEditBookmarks()
{
}
