/*
 * Setup connects nothing here, and a search returns false for any text.
 */
#include "reading/main_window.h"

void frmMain::setupFindTool()
{
}

bool frmMain::SearchCurrentTxtBox(const QString&)
{
    return false;
}
