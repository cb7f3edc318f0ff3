#include "gui/platform/print_preview_dialog.h"

#include "gui/platform/keyboard.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"

#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {
QPushButton* makeButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}
}  // namespace

PrintPreviewDialog::PrintPreviewDialog(QWidget* parent, QPrinter& printer, const QString& title,
                                       Services::SheetPainter paint)
    : QDialog(parent), m_printer(printer), m_paint(std::move(paint))
{
    setObjectName(QStringLiteral("PrintPreviewDialog"));
    setWindowTitle(title);
    platform::useDialogFont(this);
    resize(platform::twipsToPixels(9000), platform::twipsToPixels(10500));

    preview = new QPrintPreviewWidget(&printer, this);
    preview->setObjectName(QStringLiteral("preview"));
    // Tab reaches the view inside the widget, so that view carries the name; the area it draws
    // the sheets in is a control of its own to a screen reader.
    if (auto* view = preview->findChild<QGraphicsView*>()) {
        view->setAccessibleName(QStringLiteral("Print preview"));
        view->viewport()->setAccessibleName(QStringLiteral("Sheets"));
    }
    preview->setViewMode(QPrintPreviewWidget::SinglePageView);
    preview->fitInView();

    cmdFirst = makeButton(QStringLiteral("&First"), "cmdFirst", this);
    cmdPrevious = makeButton(QStringLiteral("&Previous"), "cmdPrevious", this);
    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    cmdNext = makeButton(QStringLiteral("&Next"), "cmdNext", this);
    cmdLast = makeButton(QStringLiteral("&Last"), "cmdLast", this);
    cmdZoomIn = makeButton(QStringLiteral("Zoom &In"), "cmdZoomIn", this);
    cmdZoomOut = makeButton(QStringLiteral("Zoom &Out"), "cmdZoomOut", this);
    cmdFitWidth = makeButton(QStringLiteral("Fit Wi&dth"), "cmdFitWidth", this);
    cmdWholePage = makeButton(QStringLiteral("&Whole Page"), "cmdWholePage", this);
    cmdPrint = makeButton(QStringLiteral("P&rint..."), "cmdPrint", this);
    cmdClose = makeButton(QStringLiteral("&Close"), "cmdClose", this);

    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cmdFirst, cmdPrevious, lblPage, cmdNext, cmdLast, cmdZoomIn,
                                                      cmdZoomOut, cmdFitWidth, cmdWholePage})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(cmdPrint);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(preview, 1);
    // The row of buttons as it stands, then the sheet below it.
    platform::setTabChain({cmdFirst, cmdPrevious, cmdNext, cmdLast, cmdZoomIn, cmdZoomOut, cmdFitWidth, cmdWholePage,
                           cmdPrint, cmdClose, preview});

    connect(preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* p) { m_paint(*p, false); });
    connect(preview, &QPrintPreviewWidget::previewChanged, this, [this] { showPageNumber(); });
    connect(cmdFirst, &QPushButton::clicked, this, [this] { preview->setCurrentPage(1); showPageNumber(); });
    connect(cmdPrevious, &QPushButton::clicked, this, [this] {
        preview->setCurrentPage(preview->currentPage() - 1);
        showPageNumber();
    });
    connect(cmdNext, &QPushButton::clicked, this, [this] {
        preview->setCurrentPage(preview->currentPage() + 1);
        showPageNumber();
    });
    connect(cmdLast, &QPushButton::clicked, this, [this] {
        preview->setCurrentPage(preview->pageCount());
        showPageNumber();
    });
    connect(cmdZoomIn, &QPushButton::clicked, preview, [this] { preview->zoomIn(); });
    connect(cmdZoomOut, &QPushButton::clicked, preview, [this] { preview->zoomOut(); });
    connect(cmdFitWidth, &QPushButton::clicked, preview, &QPrintPreviewWidget::fitToWidth);
    connect(cmdWholePage, &QPushButton::clicked, preview, &QPrintPreviewWidget::fitInView);
    connect(cmdPrint, &QPushButton::clicked, this, &PrintPreviewDialog::printFromPreview);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    preview->updatePreview();
    showPageNumber();
}

void PrintPreviewDialog::showPageNumber()
{
    const int page = preview->currentPage();
    const int count = preview->pageCount();
    lblPage->setText(QStringLiteral("Page %1 of %2").arg(page).arg(count));
    cmdFirst->setEnabled(page > 1);
    cmdPrevious->setEnabled(page > 1);
    cmdNext->setEnabled(page < count);
    cmdLast->setEnabled(page < count);
}

void PrintPreviewDialog::printFromPreview()
{
    if (!services().printDialog(this, m_printer))
        return;
    m_printed = m_paint(m_printer, true);
    accept();
}

}  // namespace platform
