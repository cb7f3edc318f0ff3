#pragma once
// Qt's printing lives in a library of its own (velathra-print, which links Qt Print Support),
// loaded the first time something is printed or previewed, so that a start that prints nothing
// never loads it. The program reaches the printer, the print dialog and the preview widget only
// through this interface.

#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace platform {

class PrintSupport {
public:
    virtual ~PrintSupport() = default;

    // A printer of high resolution; deletePrinter ends it.
    virtual QPrinter* newPrinter() = 0;
    virtual void deletePrinter(QPrinter* printer) = 0;
    // The printer as the device a painter draws the sheets on.
    virtual QPagedPaintDevice* device(QPrinter& printer) = 0;
    virtual int copyCount(const QPrinter& printer) = 0;
    virtual void setCopyCount(QPrinter& printer, int copies) = 0;
    // Whether the printer makes the copies itself (a file cannot).
    virtual bool supportsMultipleCopies(const QPrinter& printer) = 0;
    virtual QString outputFileName(const QPrinter& printer) = 0;
    virtual void setOutputFileName(QPrinter& printer, const QString& fileName) = 0;
    // Qt's print dialog on the printer; false when the reader cancelled.
    virtual bool printDialog(QWidget* parent, QPrinter& printer) = 0;

    // Qt's preview widget of the sheets paint draws on the printer it is given; changed is
    // called when the preview has drawn them afresh.
    enum class View { FitInView, FitToWidth, ZoomIn, ZoomOut };
    virtual QWidget* newPreview(QPrinter& printer, QWidget* parent, std::function<void(QPrinter&)> paint,
                                std::function<void()> changed) = 0;
    virtual void updatePreview(QWidget* preview) = 0;
    virtual void setPreviewView(QWidget* preview, View view) = 0;
    virtual int previewPage(QWidget* preview) = 0;
    virtual int previewPageCount(QWidget* preview) = 0;
    virtual void setPreviewPage(QWidget* preview, int page) = 0;
};

// The print support, loaded on the first call; null when the library cannot be loaded
// (printSupportError() then says why).
PrintSupport* printSupport();
QString printSupportError();
// The print support, or null after telling the reader that printing is not available and why.
PrintSupport* printSupportOrTell(QWidget* parent);

// The library file to load instead of the one the program looks for beside itself and in its
// install (the tests name the one of the build). Takes effect until the library is loaded.
void setPrintSupportLibrary(const QString& path);

}  // namespace platform

// The library's one entry point, an extern "C" function of this name and type, which gives the
// library's print support (it lives as long as the program).
#define VELATHRA_PRINT_SUPPORT_ENTRY "velathra_print_support"
using VelathraPrintSupportEntry = platform::PrintSupport* (*)();
