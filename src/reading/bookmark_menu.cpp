/*
 * Connects the bookmark menu of the main window to its actions and keeps its slot items in step
 * with the stored bookmarks. The slot items exist from the start and are only relabelled, shown or
 * hidden, so their handlers are connected once and look up the slot's bookmark at the moment of
 * the click.
 */
#include "reading/main_window.h"

#include "core/globals.h"
#include "bookmarks/bookmark_slots.h"
#include "bookmarks/frmAddBookMark.h"
#include "bookmarks/frmBookMark.h"

#include <QAction>

void frmMain::setupBookmarkMenu()
{
    connect(mnuBookMark[0], &QAction::triggered, this, [this] { showAddBookmark(); });
    connect(mnuBookMark[1], &QAction::triggered, this, [this] { showEditBookmarks(); });
    for (int s = 0; s < bookmarks::kReaderSlots; ++s) {
        // The slot number is captured by value, as the loop variable is gone when the item is
        // clicked.
        connect(mnuBookMark[bookmarks::kFirstSlotItem + s], &QAction::triggered, this, [this, s] {
            // The jump reports nothing itself: the record-movement handler shows the page or
            // says that nothing was found (as during a query that leaves the section out).
            const std::optional<qint64> id =
                bookmarks::jumpTarget(app::globals().BookmarkSlots[s].BookMarkID);
            if (!id || !hasRecords())
                return;
            const QString criterion = bookmarks::jumpCriterion(*id);
            runRecordOperation([this, &criterion] { records().FindFirst(criterion); });
        });
    }
}

void frmMain::CreateMenu()
{
    const auto& table = app::globals().BookmarkSlots;
    // All slots are blanked first, so that one whose bookmark has left the menu keeps no old
    // caption when the menu is built again.
    for (int s = 0; s < bookmarks::kReaderSlots; ++s) {
        QAction* item = mnuBookMark[bookmarks::kFirstSlotItem + s];
        item->setText(QString());
        item->setVisible(false);
    }
    for (int s = 0; s < bookmarks::kReaderSlots; ++s) {
        if (!bookmarks::isInMenu(table[s]))
            continue;
        QAction* item = mnuBookMark[bookmarks::kFirstSlotItem + s];
        item->setText(bookmarks::menuCaption(table[s]));
        item->setVisible(true);
    }
}

void frmMain::showAddBookmark()
{
    showWindow(QStringLiteral("frmAddBookMark"), [this] { return new frmAddBookMark(this); });
}

void frmMain::showEditBookmarks()
{
    showWindow(QStringLiteral("frmBookMark"), [this] { return new frmBookMark(this); });
}
