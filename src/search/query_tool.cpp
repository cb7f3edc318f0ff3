/*
 * Defines two main window members whose bodies do nothing when called.
 */
#include "reading/main_window.h"

void frmMain::setupQueryTool()
{
}

void frmMain::showQueryDialog()
{
}
