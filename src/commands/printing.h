#pragma once
// Printing a text as one page through the print window frmPrint.

#include <QString>

class QPrinter;

namespace commands {

// Prepares the printer for the next job: "arial" 12 points, the copies last chosen in the main
// window's print dialog, portrait.
void SetupPrinter(QPrinter& printer);

// Prints the text as one page (per copy): the image of the print window with the text laid out
// in its box, as much as fits. False when printing failed.
bool PrintText(QPrinter& printer, const QString& text);

}  // namespace commands
