// The section list and the headers button of the frame "To Section...".

#include "gui/reading/main_window.h"

#include <QComboBox>
#include <QPushButton>

void frmMain::setupNavigation()
{
    cmbGoto->setEditable(false);
    // Every change of the selection jumps, also each step of the arrow keys through the closed
    // list; a selection the program makes is covered by ListsUpdating.
    connect(cmbGoto, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_session->jumpToSection(cmbGoto->currentText());
    });
    connect(cmdGoTo, &QPushButton::clicked, this, [this] { showHeadersIndex(); });
}
