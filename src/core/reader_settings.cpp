/*
 * Holds the settings in memory and emits changed only for a part whose value really differs.
 */
#include "core/reader_settings.h"

namespace core {

void ReaderSettings::setDisplay(const DisplaySettings& display)
{
    if (display == m_display)
        return;
    // Stored before the signal, so a directly connected listener reads the new value.
    m_display = display;
    emit changed(Part::Display);
}

void ReaderSettings::setCommunityName(const QString& name)
{
    if (name == m_communityName)
        return;
    m_communityName = name;
    emit changed(Part::CommunityName);
}

void ReaderSettings::setBookmarkSlots(const BookmarkSlots& marks)
{
    if (marks == m_bookmarkSlots)
        return;
    m_bookmarkSlots = marks;
    emit changed(Part::BookmarkSlots);
}

void ReaderSettings::setBookmarkSlot(int slot, const BookmarkSlot& value)
{
    // Slot must be 0 to 9. Editing a copy leaves the comparison and the signal to
    // setBookmarkSlots.
    BookmarkSlots marks = m_bookmarkSlots;
    marks[size_t(slot)] = value;
    setBookmarkSlots(marks);
}

void ReaderSettings::reset()
{
    // A listener to this first signal still sees the old name and marks.
    setDisplay(DisplaySettings{});
    setCommunityName(QString());
    setBookmarkSlots(BookmarkSlots{});
}

ReaderSettings& readerSettings()
{
    static ReaderSettings settings;
    return settings;
}

}  // namespace core
