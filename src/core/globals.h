#pragma once
// The program-wide variables of the shared module. There is exactly one of each; they live for
// the whole run and are reached by every window.

#include <QString>
#include <QStringList>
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

inline constexpr int kSectionCount = 237;
inline constexpr int kPageCount = 320;
inline constexpr int kBookmarkSlotCount = 10;  // slots 0..9; 0..8 are the reader's
inline constexpr int kFeastCount = 19;
inline constexpr int kQueryTextCount = 7;

// The titles message boxes carry: the book's, and the application's for a box given no title.
inline const QString kBookTitle = QStringLiteral("Velathra");
inline const QString kAppTitle = QStringLiteral("Pellucan");
inline const QString kDatabaseName = QStringLiteral("korvin.mdb");
inline const QString kWholeBook = QStringLiteral("tblMain");
inline const QString kCrLf = QStringLiteral("\r\n");

struct Globals {
    DisplaySettings CurrentSettings;
    QString CommunityName;
    std::array<BookmarkSlot, kBookmarkSlotCount> BookmarkSlots;
    std::array<QString, kSectionCount + 1> SectionNumbers;      // 1..237; entry 0 unused
    std::array<QString, kFeastCount + 1> FeastMonthNames;       // 1..19; entry 0 unused
    std::array<QString, kFeastCount + 1> FeastMonthDates;       // 1..19
    std::array<QString, kQueryTextCount> QueryTexts;            // 0..6

    // Copies last chosen in the main window's print dialog.
    int PrintCopies = 1;
};

// The one instance.
Globals& globals();
// Puts every program-wide variable back to its start state (tests use it between cases).
void resetGlobals();

// The text without the blanks at its ends; only blanks count (a tab or a line break is part of
// the text).
QString trimBlanks(const QString& text);
QStringView trimBlanks(QStringView text);

// Fills the program-wide tables: the Feast month table and SectionNumbers. Replaces what they
// held, so running it twice is harmless. (The reading window's flags are its session's.)
void InitGlobals();

}  // namespace core
