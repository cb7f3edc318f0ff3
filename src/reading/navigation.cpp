// The section list and the headers button of the frame "To Section...".

#include "core/criteria.h"
#include "core/globals.h"
#include "platform/services.h"
#include "reading/main_window.h"

#include <QComboBox>
#include <QPushButton>

using app::globals;

void frmMain::setupNavigation()
{
    cmbGoto->setEditable(false);
    // Every change of the selection jumps, also each step of the arrow keys through the closed
    // list; a selection the program makes is covered by ListsUpdating.
    connect(cmbGoto, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        const app::SessionFlags& g = m_session->flags();
        if (g.ListsUpdating || !hasRecords())
            return;
        if (g.QueryActive) {
            platform::showMessage(this,
                                  QStringLiteral("You can't use this tool in a query. Press the UnQuery button if "
                                                 "need be."),
                                  app::kBookTitle, platform::Icon::Exclamation);
            return;
        }
        const QString criterion = QStringLiteral("ROMAN = ") + app::quoteLiteral(cmbGoto->currentText().trimmed());
        runRecordOperation([this, &criterion] { records().FindFirst(criterion); });
    });
    connect(cmdGoTo, &QPushButton::clicked, this, [this] { showHeadersIndex(); });
}
