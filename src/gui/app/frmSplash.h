#pragma once
// The start-up picture, shown and painted before the long work of the main window's load.

#include "core/book_location.h"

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
    // Shown while a book in the Access format is converted: what is converted, and a button
    // that stops it.
    QLabel* lblConverting = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The splash's part in a conversion at the start: it says which file is converted, offers
    // Cancel, and answers whether the reader pressed it. Safe to use after the splash is gone.
    core::ConversionWatch conversionWatch();

private:
    bool m_cancelled = false;
};
