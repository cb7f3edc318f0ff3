#include "reading/main_window.h"

void frmMain::setupBookmarkMenu()
{
}

void frmMain::CreateMenu()
{
}
