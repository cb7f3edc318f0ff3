#pragma once
// The reader's settings of this run: the display choices, the community name and the bookmark
// marks. One object holds them for the whole run; LoadSettings fills it from the store and
// SaveSettings writes what changed back. It tells which part changed, so that a window showing
// one of them can follow.

#include <QObject>
#include <QString>
#include <array>

namespace core {

// The reader's display choices. A plain value record: the options dialog copies it whole. Its
// initial values are the defaults LoadSettings gives a key the store does not hold.
struct DisplaySettings {
    QString FontName = QStringLiteral("Times New Roman");
    qint16 FontSize = 12;
    qint16 FontBold = 0;    // 0 regular, anything else bold (the program stores 0 or -1)
    qint16 FontItalic = 0;  // 0 upright, anything else italic
    qint16 ParagraphsPerPage = 4;
    qint32 ForeColor = 16777215;  // 0x00BBGGRR, white
    qint32 BackColor = 16711680;  // blue
    qint16 NoteHeight = 500;      // twips
    bool ViewNote = true;

    bool operator==(const DisplaySettings&) const = default;
};

struct BookmarkSlot {
    QString BookMarkText;
    QString BookMarkSection;
    QString BookMarkPage;
    QString BookMarkID;  // the text read from the store: empty, digits, or "-1" once cleared
    bool operator==(const BookmarkSlot&) const = default;
};

inline constexpr int kBookmarkSlotCount = 10;  // marks 0..9; 0..8 are the reader's
using BookmarkSlots = std::array<BookmarkSlot, kBookmarkSlotCount>;

class ReaderSettings : public QObject {
    Q_OBJECT

public:
    enum class Part { Display, CommunityName, BookmarkSlots };
    Q_ENUM(Part)

    const DisplaySettings& display() const { return m_display; }
    const QString& communityName() const { return m_communityName; }
    const BookmarkSlots& bookmarkSlots() const { return m_bookmarkSlots; }
    const BookmarkSlot& bookmarkSlot(int slot) const { return m_bookmarkSlots[size_t(slot)]; }

    // Each setter signals changed when the value it is given differs from the one held.
    void setDisplay(const DisplaySettings& display);
    void setCommunityName(const QString& name);
    void setBookmarkSlots(const BookmarkSlots& marks);
    void setBookmarkSlot(int slot, const BookmarkSlot& value);

    // Changes the display settings through edit, a function taking a DisplaySettings&.
    template <typename Edit>
    void editDisplay(Edit edit)
    {
        DisplaySettings display = m_display;
        edit(display);
        setDisplay(display);
    }

    // Every setting back to its default, each part that differed signalled.
    void reset();

signals:
    void changed(core::ReaderSettings::Part part);

private:
    DisplaySettings m_display;
    QString m_communityName;
    BookmarkSlots m_bookmarkSlots;
};

// The one object of the run.
ReaderSettings& readerSettings();

}  // namespace core
