#include "gui/platform/common_dialog.h"

#include "gui/platform/services.h"

#include <QDir>
#include <QPrinter>

namespace platform {

CommonDialog::CommonDialog(QObject* parent) : QObject(parent) {}

CommonDialog::~CommonDialog() = default;

QPrinter& CommonDialog::printer()
{
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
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
    QPrinter& p = printer();
    p.setCopyCount(Copies);
    if (!services().printDialog(parent, p))
        return false;
    Copies = qMax(1, p.copyCount());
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
