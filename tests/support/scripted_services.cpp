/*
 * Stands in for message boxes and for the file, print, font and color dialogs: a call records its
 * request in a list or counter, then takes its reply from the front of a queue. Tests must
 * therefore fill the queues before the action that opens a dialog. An object installs itself as
 * the program's services for as long as it lives. The print preview renders its pages into images
 * and can go on into the scripted print dialog, sharing that dialog's counter and queue.
 */
#include "scripted_services.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <algorithm>

namespace testing {

ScriptedServices::ScriptedServices()
{
    platform::setServices(this);
}

ScriptedServices::~ScriptedServices()
{
    platform::setServices(nullptr);
}

QStringList ScriptedServices::messageTexts() const
{
    QStringList texts;
    for (const ShownMessage& m : messages)
        texts << m.text;
    return texts;
}

// Empties the records only. Queued replies, the onMessage hook, the date and the preview settings
// stay, so a reply left over from one step answers the next dialog of its kind.
void ScriptedServices::clear()
{
    messages.clear();
    saveDialogs.clear();
    openDialogs.clear();
    fontPresets.clear();
    colorPresets.clear();
    printDialogs = 0;
    beeps = 0;
    previewTitles.clear();
    previewPages.clear();
}

platform::Answer ScriptedServices::message(QWidget*, const QString& text, const QString& title,
                                           platform::Icon icon, platform::Buttons buttons)
{
    messages.append({text, title, icon, buttons});
    // The hook runs before the queue is read, so it may still add the answer to this very message.
    // Its argument refers into the list: a hook that opens another message or calls clear() must
    // copy what it needs first.
    if (onMessage)
        onMessage(messages.last());
    if (!answers.isEmpty())
        return answers.dequeue();
    return buttons == platform::Buttons::YesNo ? platform::Answer::No : platform::Answer::Ok;
}

std::optional<QString> ScriptedServices::saveFileName(QWidget*,
                                                      const platform::SaveDialogSettings& settings)
{
    saveDialogs.append(settings);
    // A queued nullopt cancels as well, which lets a test place a cancelled dialog between two
    // accepted ones.
    if (saveNames.isEmpty())
        return std::nullopt;
    return saveNames.dequeue();
}

std::optional<QString> ScriptedServices::openFileName(QWidget*,
                                                      const platform::SaveDialogSettings& settings)
{
    openDialogs.append(settings);
    if (openNames.isEmpty())
        return std::nullopt;
    return openNames.dequeue();
}

bool ScriptedServices::printDialog(QWidget*, QPrinter& printer)
{
    ++printDialogs;
    if (printAnswers.isEmpty())
        return false;
    const PrintAnswer a = printAnswers.dequeue();
    // A refusal uses up its queue entry and leaves the printer's settings untouched.
    if (!a.accept)
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(a.pdfFile);
    printer.setCopyCount(a.copies);
    return true;
}

bool ScriptedServices::printPreview(QWidget*, QPrinter& printer, const QString& title, const SheetPainter& paint)
{
    previewTitles.append(title);
    previewPages.clear();
    // Qt's own preview widget draws the pages, as the preview window does; each page of its scene
    // is then rendered into an image of the whole sheet.
    {
        QPrintPreviewWidget widget(&printer);
        QObject::connect(&widget, &QPrintPreviewWidget::paintRequested, [&paint](QPrinter* p) { paint(*p, false); });
        widget.updatePreview();
        const QSizeF sheet = printer.pageLayout().fullRectPixels(printer.resolution()).size();
        // At 1200 dpi a sheet of 8.5 by 11 inches is 10200 by 13200 pixels; scaled by 100/1200 the
        // image becomes 850 by 1100.
        const double scale = double(previewDpi) / printer.resolution();
        const QSize imageSize(qRound(sheet.width() * scale), qRound(sheet.height() * scale));
        const auto* view = widget.findChild<QGraphicsView*>();
        QList<QGraphicsItem*> pages = view ? view->scene()->items() : QList<QGraphicsItem*>();
        // The scene lists its items in stacking order, so sorting by position, rows first and then
        // left to right, restores the page order.
        std::sort(pages.begin(), pages.end(), [](const QGraphicsItem* a, const QGraphicsItem* b) {
            return a->pos().y() != b->pos().y() ? a->pos().y() < b->pos().y() : a->pos().x() < b->pos().x();
        });
        for (const QGraphicsItem* page : std::as_const(pages)) {
            QImage image(imageSize, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            view->scene()->render(&painter, QRectF(QPointF(0, 0), imageSize), QRectF(page->pos(), sheet));
            painter.end();
            previewPages.append(image);
        }
    }
    // The preview widget is already destroyed here, so the printer is free for the real run.
    // Without printFromPreview the print dialog is neither counted nor answered.
    if (!printFromPreview || !printDialog(nullptr, printer))
        return false;
    return paint(printer, true);
}

std::optional<platform::FontChoice> ScriptedServices::fontDialog(QWidget*,
                                                                 const platform::FontChoice& preset)
{
    fontPresets.append(preset);
    if (fontAnswers.isEmpty())
        return std::nullopt;
    return fontAnswers.dequeue();
}

std::optional<qint32> ScriptedServices::colorDialog(QWidget*, qint32 preset)
{
    colorPresets.append(preset);
    if (colorAnswers.isEmpty())
        return std::nullopt;
    return colorAnswers.dequeue();
}

void ScriptedServices::beep()
{
    ++beeps;
}

QDate ScriptedServices::today()
{
    return todayValue;
}

}  // namespace testing
