#pragma once
// A common dialog object that keeps its settings between uses, as the main window's save and
// print commands and the Feast wizard share it. The dialogs themselves go through the seam.

#include <QObject>
#include <QString>

class QPrinter;
class QWidget;

namespace platform {

class CommonDialog : public QObject {
    Q_OBJECT
public:
    explicit CommonDialog(QObject* parent = nullptr);
    ~CommonDialog() override;

    // Cancel reported as cancellation; the commands switch it on before a dialog and off after.
    bool CancelError = false;
    QString DialogTitle;
    QString Filter;
    QString InitDir;
    QString FileName;
    int Copies = 1;

    // Save-as dialog: true with FileName set, false when cancelled.
    bool ShowSave(QWidget* parent);
    // Print dialog on printer(): true when accepted; Copies takes the chosen number. False too,
    // after telling the reader, when printing is not available.
    bool ShowPrinter(QWidget* parent);

    // Loads the print support when it is not yet: false after telling the reader that printing
    // is not available.
    bool preparePrinter(QWidget* parent);
    // The printer, made on first use; the print support has been loaded (preparePrinter).
    QPrinter& printer();

private:
    QPrinter* m_printer = nullptr;
};

// The reader's home folder, where "c:\" of the save dialogs stands on a platform without
// drive letters.
QString defaultSaveFolder();

}  // namespace platform
