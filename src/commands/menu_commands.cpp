/*
 * Gives three frmMain methods empty bodies, so calling them has no effect.
 */
#include "reading/main_window.h"

void frmMain::setupMenuCommands()
{
}

void frmMain::ExportText()
{
}

void frmMain::printPage()
{
}
