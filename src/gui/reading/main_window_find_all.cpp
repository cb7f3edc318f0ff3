// Find All and the desktop's find keys: "Find &All..." in the Edit menu after "&Copy" (behind a
// separator, and in none of the menu arrays), Ctrl+F to the find box with its text selected, and
// F3 for "&Next". Shift+F3 stays the third item of "&Sections per page".

#include "gui/reading/main_window.h"

#include "gui/search/frmFindAll.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

void frmMain::setupFindAllCommands()
{
    mnuMain[1]->addSeparator()->setObjectName(QStringLiteral("mnuFindAllSeparator"));
    mnuFindAll = mnuMain[1]->addAction(QStringLiteral("Find &All..."));
    mnuFindAll->setObjectName(QStringLiteral("mnuFindAll"));
    mnuFindAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    mnuFindAll->setShortcutContext(Qt::WindowShortcut);
    connect(mnuFindAll, &QAction::triggered, this, [this] { showFindAll(); });

    mnuFocusFind = new QAction(this);
    mnuFocusFind->setObjectName(QStringLiteral("mnuFocusFind"));
    mnuFocusFind->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuFocusFind->setShortcutContext(Qt::WindowShortcut);
    addAction(mnuFocusFind);
    connect(mnuFocusFind, &QAction::triggered, this, [this] {
        txtFind->setFocus(Qt::ShortcutFocusReason);
        txtFind->selectAll();
    });

    mnuFindNext = new QAction(this);
    mnuFindNext->setObjectName(QStringLiteral("mnuFindNext"));
    mnuFindNext->setShortcut(QKeySequence(Qt::Key_F3));
    mnuFindNext->setShortcutContext(Qt::WindowShortcut);
    addAction(mnuFindNext);
    connect(mnuFindNext, &QAction::triggered, this, [this] { cmdFind[0]->click(); });
}

void frmMain::showFindAll()
{
    if (!hasRecords())
        return;
    showWindow(QStringLiteral("frmFindAll"), [this] {
        return new frmFindAll(this, *m_session, *txtMain, *txtNote, txtFind->text(), optFind[0]->isChecked());
    });
}
