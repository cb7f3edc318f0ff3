/*
 * Shows sheets in the print support's preview widget, with buttons to turn pages, zoom and print.
 * One painter, m_paint, serves both ways: the preview calls it with false, printFromPreview with
 * true, on the same printer. The widget reports back through showPageNumber, which also runs after
 * each page button and keeps the label and the page buttons in step. The reports can come while
 * the constructor is still at work, so the order in which it makes things matters.
 */
#include "gui/platform/print_preview_dialog.h"

#include "gui/platform/keyboard.h"
#include "gui/platform/print_support.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"

#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

namespace {
QPushButton* makeButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Enter pressed elsewhere in the window would
    // set one off.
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

    PrintSupport& support = *printSupport();
    // Both functions hold this dialog; the second may be called before newPreview has returned,
    // when the preview member is still null, which showPageNumber allows for.
    preview = support.newPreview(
        printer, this, [this](QPrinter& p) { m_paint(p, false); }, [this] { showPageNumber(); });
    preview->setObjectName(QStringLiteral("preview"));
    // Tab reaches the view inside the widget, so that view carries the name; the area it draws
    // the sheets in is a control of its own to a screen reader.
    if (auto* view = preview->findChild<QGraphicsView*>()) {
        view->setAccessibleName(QStringLiteral("Print preview"));
        view->viewport()->setAccessibleName(QStringLiteral("Sheets"));
    }
    support.setPreviewView(preview, PrintSupport::View::FitInView);

    // Each access letter is used once in the window: Previous has P and Whole Page has W, so Print
    // takes R and Fit Width takes D.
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
    // Made last on purpose: showPageNumber takes a set cmdClose as the sign that the label and the
    // other buttons exist.
    cmdClose = makeButton(QStringLiteral("&Close"), "cmdClose", this);

    auto* buttons = new QHBoxLayout;
    // The list's type is spelled out because buttons and a label together have no common type to
    // deduce.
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

    // Makes a click handler from a function that names the target page. That function runs at the
    // click, not here, so Next on page 3 reads 3 from the preview and goes to 4. The label and
    // buttons are then brought up to date.
    const auto goTo = [this](auto page) {
        return [this, page] {
            PrintSupport& support = *printSupport();
            support.setPreviewPage(preview, page(support));
            showPageNumber();
        };
    };
    connect(cmdFirst, &QPushButton::clicked, this, goTo([](PrintSupport&) { return 1; }));
    connect(cmdPrevious, &QPushButton::clicked, this,
            goTo([this](PrintSupport& support) { return support.previewPage(preview) - 1; }));
    connect(cmdNext, &QPushButton::clicked, this,
            goTo([this](PrintSupport& support) { return support.previewPage(preview) + 1; }));
    // The page count is read at the click as well, so it is the preview's current one.
    connect(cmdLast, &QPushButton::clicked, this,
            goTo([this](PrintSupport& support) { return support.previewPageCount(preview); }));
    // Unlike goTo, this leaves the page label alone, as only the way the sheets are shown is
    // changed.
    const auto view = [this](PrintSupport::View v) {
        return [this, v] { printSupport()->setPreviewView(preview, v); };
    };
    connect(cmdZoomIn, &QPushButton::clicked, preview, view(PrintSupport::View::ZoomIn));
    connect(cmdZoomOut, &QPushButton::clicked, preview, view(PrintSupport::View::ZoomOut));
    connect(cmdFitWidth, &QPushButton::clicked, preview, view(PrintSupport::View::FitToWidth));
    connect(cmdWholePage, &QPushButton::clicked, preview, view(PrintSupport::View::FitInView));
    connect(cmdPrint, &QPushButton::clicked, this, &PrintPreviewDialog::printFromPreview);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // Asked for once all members are set. The label is then filled directly, without waiting for a
    // report from the preview.
    support.updatePreview(preview);
    showPageNumber();
}

void PrintPreviewDialog::showPageNumber()
{
    if (!cmdClose)
        return;  // the preview drew before the buttons were made
    PrintSupport& support = *printSupport();
    const int page = support.previewPage(preview);
    const int count = support.previewPageCount(preview);
    lblPage->setText(QStringLiteral("Page %1 of %2").arg(page).arg(count));
    // These limits keep goTo within the sheets: on page 1 of 3 only Next and Last work, on page 3
    // only First and Previous, and with a single sheet none of the four.
    cmdFirst->setEnabled(page > 1);
    cmdPrevious->setEnabled(page > 1);
    cmdNext->setEnabled(page < count);
    cmdLast->setEnabled(page < count);
}

void PrintPreviewDialog::printFromPreview()
{
    // Cancelling the print dialog leaves the preview open and m_printed as it was.
    if (!services().printDialog(this, m_printer))
        return;
    // The painter's answer is kept for printed(); the window closes with either answer.
    m_printed = m_paint(m_printer, true);
    accept();
}

}  // namespace platform
