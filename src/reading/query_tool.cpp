// The main window's "&Query" and "&UnQuery": the query dialog, and the way back to the whole book.

#include "reading/main_window.h"

#include "core/globals.h"
#include "search/frmQuery.h"

#include <QPushButton>

using app::globals;


void frmMain::setupQueryTool()
{
    connect(cmdQuery[0], &QPushButton::clicked, this, [this] { showQueryDialog(); });
    connect(cmdQuery[1], &QPushButton::clicked, this, [this] {
        if (!hasRecords())
            return;
        m_session->flags().QueryActive = false;
        records().setRecordSource(app::kWholeBook);
        runRecordOperation([this] { records().Refresh(); });
    });
}

void frmMain::showQueryDialog()
{
    if (!hasRecords())
        return;
    showWindow(QStringLiteral("frmQuery"), [this] { return new frmQuery(this); });
}
