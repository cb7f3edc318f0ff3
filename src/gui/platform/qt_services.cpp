#include "gui/platform/services.h"
#include "gui/platform/print_preview_dialog.h"
#include "gui/platform/print_support.h"
#include "gui/platform/units.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGridLayout>
#include <QMessageBox>

namespace platform {

namespace {

// "Text File (*.txt)|*.txt" becomes Qt's "Text File (*.txt)".
QStringList nameFilters(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << (parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
    return filters;
}

// Qt's own dialogs stand behind the seam in production.
class QtServices : public Services {
public:
    Answer message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                   Buttons buttons) override
    {
        QMessageBox box(parent);
        box.setWindowTitle(title);
        box.setText(text);
        switch (icon) {
        case Icon::Information: box.setIcon(QMessageBox::Information); break;
        case Icon::Exclamation: box.setIcon(QMessageBox::Warning); break;
        case Icon::Critical: box.setIcon(QMessageBox::Critical); break;
        case Icon::Question: box.setIcon(QMessageBox::Question); break;
        case Icon::None: break;
        }
        if (buttons == Buttons::YesNo) {
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            box.setDefaultButton(QMessageBox::Yes);
            return box.exec() == QMessageBox::Yes ? Answer::Yes : Answer::No;
        }
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        return Answer::Ok;
    }

    std::optional<QString> saveFileName(QWidget* parent, const SaveDialogSettings& settings) override
    {
        QFileDialog dialog(parent, settings.title, settings.initialFolder);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilters(nameFilters(settings.filter));
        // The name is used exactly as the reader typed or picked it: no extension is added, and
        // the program asks about overwriting itself.
        dialog.setDefaultSuffix(QString());
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        if (!settings.fileName.isEmpty())
            dialog.selectFile(settings.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    }

    std::optional<QString> openFileName(QWidget* parent, const SaveDialogSettings& settings) override
    {
        QFileDialog dialog(parent, settings.title, settings.initialFolder);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(nameFilters(settings.filter));
        if (!settings.fileName.isEmpty())
            dialog.selectFile(settings.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    }

    bool printDialog(QWidget* parent, QPrinter& printer) override
    {
        // The printer comes from the print support, loaded by then.
        return printSupport()->printDialog(parent, printer);
    }

    bool printPreview(QWidget* parent, QPrinter& printer, const QString& title, const SheetPainter& paint) override
    {
        PrintPreviewDialog dialog(parent, printer, title, paint);
        dialog.exec();
        return dialog.printed();
    }

    std::optional<FontChoice> fontDialog(QWidget* parent, const FontChoice& preset) override
    {
        QFont initial(preset.name);
        initial.setPointSizeF(preset.pointSize > 0 ? preset.pointSize : 12);
        initial.setBold(preset.bold);
        initial.setItalic(preset.italic);
        // The dialog finds a face in its lists by family and style name ("Book", "Regular" ...),
        // never by weight: it opens on the face that draws the preset.
        const QFontInfo drawn(initial);
        initial.setFamily(drawn.family());
        initial.setStyleName(drawn.styleName());

        QFontDialog dialog(parent);
        dialog.setOption(QFontDialog::DontUseNativeDialog);
        dialog.setCurrentFont(initial);
        // Underline and strikeout, the dialog's only effects, are kept by the program in no
        // setting: their panel is left out, its row keeping its height for the sample beside it.
        auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
        for (QCheckBox* effect : dialog.findChildren<QCheckBox*>()) {
            effect->setChecked(false);
            QWidget* panel = effect->parentWidget() != &dialog ? effect->parentWidget() : effect;
            if (panel->isHidden())
                continue;
            if (const int at = grid ? grid->indexOf(panel) : -1; at >= 0) {
                int row = 0, column = 0, rows = 0, columns = 0;
                grid->getItemPosition(at, &row, &column, &rows, &columns);
                grid->setRowMinimumHeight(row, panel->sizeHint().height());
            }
            panel->hide();
        }
        const QFont opened = dialog.currentFont();
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const QFont f = dialog.selectedFont();
        FontChoice chosen{f.family(), f.pointSizeF(), f.bold(), f.italic()};
        // A family without a bold or italic face opens on the face it has, which the font engine
        // draws bold or slanted: keeping that face keeps the style the preset asked for.
        if (f.family() == opened.family() && QFontDatabase::styleString(f) == QFontDatabase::styleString(opened)) {
            chosen.bold = preset.bold;
            chosen.italic = preset.italic;
        }
        return chosen;
    }

    std::optional<qint32> colorDialog(QWidget* parent, qint32 preset) override
    {
        const QColor c = QColorDialog::getColor(colorFromPacked(preset), parent);
        if (!c.isValid())
            return std::nullopt;
        return packedFromColor(c);
    }

    void beep() override { QApplication::beep(); }

    QDate today() override { return QDate::currentDate(); }
};

QtServices g_qtServices;
Services* g_services = nullptr;

}  // namespace

Services& services()
{
    return g_services ? *g_services : static_cast<Services&>(g_qtServices);
}

void setServices(Services* s)
{
    g_services = s;
}

}  // namespace platform
