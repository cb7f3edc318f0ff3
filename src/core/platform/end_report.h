#pragma once
// What went wrong at an end of the program that nobody watched (a signal, the desktop session's
// end): nothing may wait for the reader then, so each failure is written to stderr at once and
// kept in a file for the next start to tell. The file lies beside the settings file, or in the
// program's data folder when the settings folder cannot be written.

#include <QString>

namespace core::platform {

// Writes the text to stderr and adds it to the report of this end. False when no file could keep
// it (stderr still has it).
bool reportAtEnd(const QString& text);

// The reports of earlier ends, oldest first, and the file that keeps them; the file is renamed
// "<name>.told" (an older one replaced) as it is read, so that each report is told once and the
// reader can still open it. Empty when there is none.
struct EndReport {
    QString text;
    QString keptIn;
};
EndReport takeEndReport();

}  // namespace core::platform
