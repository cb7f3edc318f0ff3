#pragma once
// The page dialog: the reader types or picks a printed page and the book jumps to the first
// section on it, or on the nearest following page that has one.

#include "core/commands/page_number.h"

#include <QDialog>

class QComboBox;
class QPushButton;

namespace core {
class ReadingSession;
}

class frmGoto : public QDialog {
    Q_OBJECT
public:
    frmGoto(QWidget* parent, core::ReadingSession& session);

    // Index 0 "&Go!", 1 "&Cancel".
    void cmdGoto_Click(int index);

    QComboBox* cmbPage = nullptr;
    QPushButton* cmdGoto[2] = {};

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showRangeMessage();

    core::ReadingSession& m_session;
    bool m_showingMessage = false;
};
