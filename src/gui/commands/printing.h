#pragma once
// Printing a text as one page through the print window frmPrint.

#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>

class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;

namespace platform {
class CommonDialog;
}

namespace commands {

// The copies last chosen in a print dialog of the program: the next print dialog starts with it.
inline int PrintCopies = 1;

// Prepares the printer for the next job: "arial" 12 points, portrait, and copies, the number last
// chosen in the reading window's print dialog (kept in PrintCopies).
void SetupPrinter(QPrinter& printer, int copies);

// Prints the text as one page (per copy, copies as SetupPrinter takes them): the image of the
// print window, a window of owner's, with the text laid out in its box, as much as fits. False
// when printing failed.
bool PrintText(QPrinter& printer, const QString& text, int copies, QWidget* owner);

// The sheets of the texts, one for each (each copies times), as PrintText prints them: the print
// box at its place on the sheet, laid out by layOutPrintBox. The preview draws through this too.
// False when the printer refused.
bool paintSheets(QPrinter& printer, const QStringList& texts, int copies = 1);
// The print preview of the sheets of the texts, on the dialog's printer set up as for printing.
// Printed from the preview, the copies chosen there become the dialog's, by the rule of "&Print",
// and print prints. False from print when printing failed.
void previewSheets(QWidget* parent, platform::CommonDialog& dialog, const QStringList& texts,
                   const std::function<bool(QPrinter& printer)>& print);
// How many times PrintText paints a sheet: once where the printer makes the copies itself, as
// many times as the copies chosen where it cannot (a file, for one).
int paintedCopies(const QPrinter& printer);

// The print box of frmPrint, in twips, and its font.
inline constexpr double kPrintBoxLeft = 105;
inline constexpr double kPrintBoxTop = 105;
inline constexpr double kPrintBoxWidth = 11250;
inline constexpr double kPrintBoxHeight = 8100;
QFont printFont();

// Lays the text out as the print box does on the given device (the print font, wrapped at the
// box's width, CR LF, LF or CR ending a line) and keeps the lines whose whole height fits in
// the box. When a painter is given, paints them with the box's top-left corner at the
// painter's origin. The texts of the lines kept, without their line breaks.
QStringList layOutPrintBox(const QString& text, QPaintDevice* device, QPainter* painter = nullptr);

}  // namespace commands
