#pragma once
// The print preview behind the seam: the sheets a command would print, drawn by the command's own
// painting on the printer it would print on, with page and zoom buttons and a print button. The
// print support (print_support.h) has been loaded: the printer comes from it.

#include "gui/platform/services.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace platform {

class PrintPreviewDialog : public QDialog {
    Q_OBJECT
public:
    PrintPreviewDialog(QWidget* parent, QPrinter& printer, const QString& title, Services::SheetPainter paint);

    // The print dialog on the printer, then the sheets printed; the window closes once printed.
    void printFromPreview();
    // True once the reader printed from the window.
    bool printed() const { return m_printed; }

    // Qt's preview widget (a QPrintPreviewWidget), from the print support.
    QWidget* preview = nullptr;
    QPushButton* cmdFirst = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QPushButton* cmdNext = nullptr;
    QPushButton* cmdLast = nullptr;
    QLabel* lblPage = nullptr;
    QPushButton* cmdZoomIn = nullptr;
    QPushButton* cmdZoomOut = nullptr;
    QPushButton* cmdFitWidth = nullptr;
    QPushButton* cmdWholePage = nullptr;
    QPushButton* cmdPrint = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    void showPageNumber();

    QPrinter& m_printer;
    Services::SheetPainter m_paint;
    bool m_printed = false;
};

}  // namespace platform
