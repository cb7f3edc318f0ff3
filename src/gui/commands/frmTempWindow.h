#pragma once
// The temporary window: a snapshot of the page text that the reader may edit and copy from.
// It never follows the main window.

#include <QDialog>

class QPushButton;

namespace platform {
class TextBox;
}

class frmTempWindow : public QDialog {
    Q_OBJECT
public:
    // A window over the page text as it is now.
    frmTempWindow(QWidget* parent, const QString& pageText);

    // Index 0 "Cl&ose", 1 "&Copy", 2 "Select &All".
    void cmdTemp_Click(int index);

    platform::TextBox* txtTempWindow = nullptr;
    QPushButton* cmdTemp[3] = {};

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ScreenSetup(const QString& pageText);
    void layOut();
};
