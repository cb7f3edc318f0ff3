/*
 * Connects the bookmark menu's actions and refills its slot items from the reader settings,
 * pairing slot s with item kFirstSlotItem + s in both.
 */
#include "gui/reading/main_window.h"

#include "core/reader_settings.h"
#include "core/bookmarks/bookmark_slots.h"

#include <QAction>

void frmMain::setupBookmarkMenu()
{
    connect(mnuBookMark[0], &QAction::triggered, this, [this] { showAddBookmark(); });
    connect(mnuBookMark[1], &QAction::triggered, this, [this] { showEditBookmarks(); });
    // The ID is read from the settings at the click, so a slot changed later needs no new
    // connection; connecting twice would jump twice.
    for (int s = 0; s < core::bookmarks::kReaderSlots; ++s) {
        connect(mnuBookMark[core::bookmarks::kFirstSlotItem + s], &QAction::triggered, this,
                [this, s] { m_session->jumpToBookmark(core::readerSettings().bookmarkSlots()[s].BookMarkID); });
    }
}

void frmMain::CreateMenu()
{
    const auto& table = core::readerSettings().bookmarkSlots();
    // Clearing every slot first leaves no old caption on one that isInMenu now rejects.
    for (int s = 0; s < core::bookmarks::kReaderSlots; ++s) {
        QAction* item = mnuBookMark[core::bookmarks::kFirstSlotItem + s];
        item->setText(QString());
        item->setVisible(false);
    }
    for (int s = 0; s < core::bookmarks::kReaderSlots; ++s) {
        if (!core::bookmarks::isInMenu(table[s]))
            continue;
        QAction* item = mnuBookMark[core::bookmarks::kFirstSlotItem + s];
        item->setText(core::bookmarks::menuCaption(table[s]));
        item->setVisible(true);
    }
}
