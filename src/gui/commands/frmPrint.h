#pragma once
// The print window: one box holding the text to print, laid out as it will stand on the page.
// It exists only while PrintText prints.

#include <QWidget>

namespace platform {
class TextBox;
}

class frmPrint : public QWidget {
    Q_OBJECT
public:
    explicit frmPrint(QWidget* parent = nullptr);

    platform::TextBox* txtPrint = nullptr;
};
