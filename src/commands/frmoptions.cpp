/*
 * Calling showOptions opens no window and changes no state here.
 */
#include "reading/main_window.h"

void frmMain::showOptions()
{
}
