// The main window's "&Query" and "&UnQuery": the query dialog, and the way back to the whole book.

#include "gui/reading/main_window.h"

#include <QPushButton>

void frmMain::setupQueryTool()
{
    connect(cmdQuery[0], &QPushButton::clicked, this, [this] { showQueryDialog(); });
    connect(cmdQuery[1], &QPushButton::clicked, this, [this] { m_session->undoQuery(); });
}
