#include "gui/commands/printing.h"

#include "gui/commands/frmPrint.h"
#include "gui/platform/common_dialog.h"
#include "gui/platform/print_support.h"
#include "gui/platform/services.h"
#include "gui/platform/text_box.h"

#include <QCoreApplication>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextLayout>
#include <memory>

namespace commands {

namespace {
// The text box keeps its text this far from its edges (its frame and the document margin).
constexpr double kPrintBoxInset = 75;

double toDevice(double twips, int dpi)
{
    return twips / 1440.0 * dpi;
}
}  // namespace

QFont printFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPointSizeF(11.25);
    return font;
}

void SetupPrinter(QPrinter& printer, int copies)
{
    commands::PrintCopies = copies;
    platform::PrintSupport& support = *platform::printSupport();
    support.setCopyCount(printer, qMax(1, copies));
    support.device(printer)->setPageOrientation(QPageLayout::Portrait);
    // The printer's own font and scale do not matter here: the page carries the print box,
    // which brings its font along.
}

QStringList layOutPrintBox(const QString& text, QPaintDevice* device, QPainter* painter)
{
    const int dpiX = device->logicalDpiX();
    const int dpiY = device->logicalDpiY();
    const double width = toDevice(kPrintBoxWidth - 2 * kPrintBoxInset, dpiX);
    const double height = toDevice(kPrintBoxHeight - 2 * kPrintBoxInset, dpiY);
    const QPointF origin(toDevice(kPrintBoxInset, dpiX), toDevice(kPrintBoxInset, dpiY));
    const QFont font(printFont(), device);

    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    plain.replace(QLatin1Char('\r'), QLatin1Char('\n'));

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList kept;
    double y = 0;
    for (const QString& paragraph : plain.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font, device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            // A line cut by the bottom of the box is not printed at all.
            if (line.y() + line.height() > height + 0.5)
                return kept;
            kept << paragraph.mid(line.textStart(), line.textLength());
            if (painter)
                line.draw(painter, origin);
        }
    }
    return kept;
}

bool PrintText(QPrinter& printer, const QString& text, int copies, QWidget* owner)
{
    SetupPrinter(printer, copies);

    const std::unique_ptr<frmPrint> window(new frmPrint(owner));
    window->show();
    window->txtPrint->setText(text);
    // Let the window draw before its text goes to the printer.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    const bool ok = paintSheets(printer, {window->txtPrint->text()}, paintedCopies(printer));
    window->close();
    return ok;
}

void previewSheets(QWidget* parent, platform::CommonDialog& dialog, const QStringList& texts,
                   const std::function<bool(QPrinter& printer)>& print)
{
    if (!dialog.preparePrinter(parent))
        return;
    QPrinter& printer = dialog.printer();
    // The sheets as printing them would make them now: the same printer set-up, texts and drawing.
    SetupPrinter(printer, dialog.Copies);
    platform::services().printPreview(parent, printer, QStringLiteral("Print Preview"),
                                      [&](QPrinter& p, bool printing) {
                                          if (!printing)
                                              return paintSheets(p, texts);
                                          dialog.Copies = qMax(1, platform::printSupport()->copyCount(p));
                                          commands::PrintCopies = dialog.Copies;
                                          return print(p);
                                      });
}

int paintedCopies(const QPrinter& printer)
{
    // Where the printer cannot make copies itself (a file, for one), each copy is a page of its
    // own.
    platform::PrintSupport& support = *platform::printSupport();
    return support.supportsMultipleCopies(printer) ? 1 : qMax(1, support.copyCount(printer));
}

bool paintSheets(QPrinter& printer, const QStringList& texts, int copies)
{
    QPagedPaintDevice* device = platform::printSupport()->device(printer);
    QPainter painter;
    bool ok = painter.begin(device);
    if (!ok)
        return false;
    const QPointF box(toDevice(kPrintBoxLeft, device->logicalDpiX()), toDevice(kPrintBoxTop, device->logicalDpiY()));
    bool first = true;
    for (const QString& text : texts) {
        for (int copy = 0; copy < copies && ok; ++copy) {
            if (!first)
                ok = device->newPage();
            first = false;
            painter.save();
            painter.translate(box);
            layOutPrintBox(text, device, &painter);
            painter.restore();
        }
    }
    return painter.end() && ok;
}

}  // namespace commands
