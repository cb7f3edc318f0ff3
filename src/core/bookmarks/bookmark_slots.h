#pragma once
// The rules of the bookmark table that need no window: which slots the menu shows and with what
// caption, where a new bookmark goes and what it holds, which slots the edit dialog lists, how
// its Ok packs the kept rows, and the section a menu item jumps to.

#include "core/reader_settings.h"

#include <QString>
#include <QVariant>
#include <array>
#include <optional>

namespace core::bookmarks {

// Slots 0..8 are the reader's; slot 9 is only carried through the settings store.
inline constexpr int kReaderSlots = 9;
// Items 0..2 of the Bookmark menu are Add, Edit/Remove and the separator; slot s is item 3 + s.
inline constexpr int kFirstSlotItem = 3;

using Slots = std::array<core::BookmarkSlot, core::kBookmarkSlotCount>;

// The number at the start of a text, read the old way: blanks, tabs and line breaks anywhere are
// skipped, reading stops at the first character that cannot continue the number, and a text that
// does not start with one gives 0 ("" -> 0, "-1" -> -1, "12abc" -> 12, "abc" -> 0).
double leadingNumber(const QString& text);
// The same value written back as text: digits for a whole number ("12", "-1", "0").
QString numberText(double value);

// The menu shows a slot when it has a description.
bool isInMenu(const core::BookmarkSlot& slot);
// The menu item caption: the section label, one blank and the description.
QString menuCaption(const core::BookmarkSlot& slot);

// The lowest slot of 0..8 without a description, or nothing when all nine are in use.
std::optional<int> lowestFreeSlot(const Slots& table);

// The section label stored in a slot: roman without surrounding blanks, a single blank when null.
QString sectionLabel(const QVariant& roman);
// A slot for the section with these fields. The description loses its surrounding blanks.
core::BookmarkSlot filledSlot(const QString& description, const QVariant& id, const QVariant& roman,
                             const QVariant& page);

// The add dialog's caption; a null field contributes nothing.
QString addDialogCaption(const QVariant& roman, const QVariant& page);

// The edit dialog lists a slot when the leading number of its identifier is greater than 0.
bool isListed(const core::BookmarkSlot& slot);

// What one row of the edit dialog holds when its Ok is pressed.
struct EditRow {
    QString description;  // the description box, as typed
    QString section;      // the section label
    QString page;         // the page label
    QString id;           // the invisible identifier
};
using EditRows = std::array<EditRow, kReaderSlots>;

// The edit dialog's Ok: slots 0..8 rewritten from the rows, the rows with a description (not
// trimmed) packed to the front in row order; emptied slots get the identifier "-1". Slot 9 is
// left alone.
void packRows(Slots& table, const EditRows& rows);

// The section a bookmark identifier names: its text without surrounding blanks as a whole
// number, or nothing when it is not one (such a slot's menu item does nothing).
std::optional<qint64> jumpTarget(const QString& bookMarkID);
// The criterion that finds that section.
QString jumpCriterion(qint64 id);

}  // namespace core::bookmarks
