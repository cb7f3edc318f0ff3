#pragma once
// The about box: names the program, and goes as soon as another window of the program is
// chosen.

#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* lblTitle = nullptr;
    QPushButton* cmdClose = nullptr;

};
