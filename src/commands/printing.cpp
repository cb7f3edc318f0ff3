/*
 * Nothing reaches a printer here: PrintText returns false for every text.
 */
#include "commands/printing.h"

namespace commands {

void SetupPrinter(QPrinter&)
{
}

bool PrintText(QPrinter&, const QString&)
{
    return false;
}

}  // namespace commands
