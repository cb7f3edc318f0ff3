/*
 * Runs the save and print dialogs through services() and keeps what was chosen in the object's
 * fields, where the next dialog starts from it; a cancelled dialog leaves those fields alone.
 */
#include "gui/platform/common_dialog.h"

#include "gui/platform/print_support.h"
#include "gui/platform/services.h"

#include <QDir>

namespace platform {

CommonDialog::CommonDialog(QObject* parent) : QObject(parent) {}

CommonDialog::~CommonDialog()
{
    // A printer exists only once the print support has loaded, so printSupport() is not null here.
    if (m_printer)
        printSupport()->deletePrinter(m_printer);
}

bool CommonDialog::preparePrinter(QWidget* parent)
{
    return m_printer || printSupportOrTell(parent);
}

QPrinter& CommonDialog::printer()
{
    if (!m_printer)
        m_printer = printSupport()->newPrinter();
    return *m_printer;
}

bool CommonDialog::ShowSave(QWidget* parent)
{
    SaveDialogSettings settings{DialogTitle, Filter, InitDir, FileName};
    const std::optional<QString> name = services().saveFileName(parent, settings);
    if (!name)
        return false;
    FileName = *name;
    return true;
}

bool CommonDialog::ShowPrinter(QWidget* parent)
{
    // Comes before printer(), which relies on the support being loaded.
    if (!preparePrinter(parent))
        return false;
    QPrinter& p = printer();
    printSupport()->setCopyCount(p, Copies);
    if (!services().printDialog(parent, p))
        return false;
    // Never below 1, whatever the printer reports.
    Copies = qMax(1, printSupport()->copyCount(p));
    return true;
}

QString defaultSaveFolder()
{
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\");
#else
    return QDir::homePath();
#endif
}

}  // namespace platform
