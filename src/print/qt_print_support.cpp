// The print support library: Qt Print Support behind the program's PrintSupport interface. It
// holds nothing of the program's own but this, so that the program loads it, and Qt Print
// Support with it, only when something is printed or previewed.

#include "gui/platform/print_support.h"

#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>

namespace {

// The interface hands previews around as plain QWidget pointers. The cast is unchecked, so only a
// widget made by newPreview may be passed here.
QPrintPreviewWidget* asPreview(QWidget* preview)
{
    return static_cast<QPrintPreviewWidget*>(preview);
}

class QtPrintSupport final : public platform::PrintSupport {
public:
    // The caller holds a bare pointer and gives it back through deletePrinter.
    QPrinter* newPrinter() override { return new QPrinter(QPrinter::HighResolution); }
    void deletePrinter(QPrinter* printer) override { delete printer; }
    // This is the same object seen as its base class, so the pointer is good only as long as the
    // printer.
    QPagedPaintDevice* device(QPrinter& printer) override { return &printer; }
    int copyCount(const QPrinter& printer) override { return printer.copyCount(); }
    void setCopyCount(QPrinter& printer, int copies) override { printer.setCopyCount(copies); }
    bool supportsMultipleCopies(const QPrinter& printer) override { return printer.supportsMultipleCopies(); }
    QString outputFileName(const QPrinter& printer) override { return printer.outputFileName(); }
    void setOutputFileName(QPrinter& printer, const QString& fileName) override { printer.setOutputFileName(fileName); }

    // Runs modally; what the user accepts is stored in the printer itself, and cancelling gives
    // false.
    bool printDialog(QWidget* parent, QPrinter& printer) override
    {
        QPrintDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }

    QWidget* newPreview(QPrinter& printer, QWidget* parent, std::function<void(QPrinter&)> paint,
                        std::function<void()> changed) override
    {
        auto* preview = new QPrintPreviewWidget(&printer, parent);
        preview->setViewMode(QPrintPreviewWidget::SinglePageView);
        // With the preview as context, both connections end when it is destroyed. Until then
        // whatever the two callables capture must stay alive, since paint runs again each time the
        // preview renders its pages.
        QObject::connect(preview, &QPrintPreviewWidget::paintRequested, preview,
                         [paint = std::move(paint)](QPrinter* p) { paint(*p); });
        QObject::connect(preview, &QPrintPreviewWidget::previewChanged, preview, std::move(changed));
        return preview;
    }

    // Makes the widget emit paintRequested, and so runs the paint callable given to newPreview.
    void updatePreview(QWidget* preview) override { asPreview(preview)->updatePreview(); }

    void setPreviewView(QWidget* preview, View view) override
    {
        switch (view) {
        case View::FitInView: asPreview(preview)->fitInView(); break;
        case View::FitToWidth: asPreview(preview)->fitToWidth(); break;
        case View::ZoomIn: asPreview(preview)->zoomIn(); break;
        case View::ZoomOut: asPreview(preview)->zoomOut(); break;
        }
    }

    // Pages are counted from 1 here and in setPreviewPage.
    int previewPage(QWidget* preview) override { return asPreview(preview)->currentPage(); }
    int previewPageCount(QWidget* preview) override { return asPreview(preview)->pageCount(); }
    void setPreviewPage(QWidget* preview, int page) override { asPreview(preview)->setCurrentPage(page); }
};

}  // namespace

// C linkage keeps the name unmangled, so it can be looked up by name after loading. The object is
// made on the first call and belongs to the library: callers must not delete it, nor use it once
// the library is unloaded.
extern "C" Q_DECL_EXPORT platform::PrintSupport* velathra_print_support()
{
    static QtPrintSupport support;
    return &support;
}
