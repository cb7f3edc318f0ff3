#pragma once
// The start-up picture, shown and painted before the long work of the main window's load.

#include <QWidget>

class QLabel;
class QPushButton;

class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget* parent = nullptr);

    QLabel* Picture1 = nullptr;
    QLabel* lblTitle = nullptr;
    QPushButton* Command1 = nullptr;
};
