#include "core/settings.h"

#include "core/globals.h"
#include "platform/settings_store.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace app {

namespace {

// The number a text stands for, before any rounding. The pattern keeps out what the locale
// parser would also take ("inf", "nan", group separators).
std::optional<double> textToNumber(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    const QString trimmed = text.trimmed();
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Rounds to the nearest whole number, a half to the even neighbour (so 12.5 gives 12 and 13.5
// gives 14), without relying on the floating-point rounding mode in force.
double roundHalfEven(double value)
{
    const double below = std::floor(value);
    const double fraction = value - below;
    if (fraction < 0.5)
        return below;
    if (fraction > 0.5)
        return below + 1;
    return std::fmod(below, 2.0) == 0 ? below : below + 1;
}

template <typename Int>
std::optional<Int> textToInteger(const QString& text)
{
    const std::optional<double> number = textToNumber(text);
    if (!number)
        return std::nullopt;
    const double rounded = roundHalfEven(*number);
    if (rounded < double(std::numeric_limits<Int>::min())
        || rounded > double(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return Int(rounded);
}

// The keys as they are read. Two of them are written under another spelling; the store matches
// keys without regard to letter case, so both spellings name the same value.
const QString kFontName = QStringLiteral("FontName");
const QString kFontSize = QStringLiteral("FontSize");
const QString kFontBold = QStringLiteral("FontBold");
const QString kFontItalic = QStringLiteral("FontItalic");
const QString kParagraphsPerPage = QStringLiteral("ParagraphsPerPage");
const QString kForeColorRead = QStringLiteral("Forecolor");
const QString kForeColorWritten = QStringLiteral("ForeColor");
const QString kBackColor = QStringLiteral("BackColor");
const QString kNoteHeight = QStringLiteral("NoteHeight");
const QString kViewNote = QStringLiteral("ViewNote");
const QString kCommunityNameRead = QStringLiteral("CommunityName");
const QString kCommunityNameWritten = QStringLiteral("Communityname");

QString bookmarkKey(const char* field, int slot)
{
    return QLatin1String(field) + QString::number(slot);
}

class Reader {
public:
    QString text(const QString& key, const QString& defaultText) const
    {
        return m_store.value(kSettingsSection, key, defaultText);
    }
    // A stored text that is not a number gives the default of that key only.
    qint16 int16(const QString& key, const QString& defaultText) const
    {
        return textToInt16(text(key, defaultText)).value_or(*textToInt16(defaultText));
    }
    qint32 int32(const QString& key, const QString& defaultText) const
    {
        return textToInt32(text(key, defaultText)).value_or(*textToInt32(defaultText));
    }
    bool boolean(const QString& key, const QString& defaultText) const
    {
        return textToBool(text(key, defaultText)).value_or(*textToBool(defaultText));
    }

private:
    platform::SettingsStore m_store{kSettingsApplication};
};

}  // namespace

std::optional<qint16> textToInt16(const QString& text)
{
    return textToInteger<qint16>(text);
}

std::optional<qint32> textToInt32(const QString& text)
{
    return textToInteger<qint32>(text);
}

std::optional<bool> textToBool(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (trimmed.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    const std::optional<double> number = textToNumber(trimmed);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

QString intToText(qint64 value)
{
    return QString::number(value);
}

QString boolToText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

void LoadSettings()
{
    const Reader read;
    Globals& g = globals();
    DisplaySettings& s = g.CurrentSettings;

    s.FontName = read.text(kFontName, QStringLiteral("Times New Roman"));
    s.FontSize = read.int16(kFontSize, QStringLiteral("12"));
    s.FontBold = read.int16(kFontBold, QStringLiteral("0"));
    s.FontItalic = read.int16(kFontItalic, QStringLiteral("0"));
    // The default is the number 4 in the old text form with a blank for its sign.
    s.ParagraphsPerPage = read.int16(kParagraphsPerPage, QStringLiteral(" 4"));
    // A page size outside 1..10 has no menu item and cannot be chosen in the program.
    if (s.ParagraphsPerPage < 1 || s.ParagraphsPerPage > 10)
        s.ParagraphsPerPage = 4;
    s.ForeColor = read.int32(kForeColorRead, QStringLiteral("16777215"));
    s.BackColor = read.int32(kBackColor, QStringLiteral("16711680"));
    s.NoteHeight = read.int16(kNoteHeight, QStringLiteral("500"));
    s.ViewNote = read.boolean(kViewNote, boolToText(true));
    g.CommunityName = read.text(kCommunityNameRead,
                                QStringLiteral("The Local Spiritual Assembly of the Ostelans of "));

    for (int n = 0; n < kBookmarkSlotCount; ++n) {
        BookmarkSlot& slot = g.BookmarkSlots[n];
        slot.BookMarkText = read.text(bookmarkKey("BookMarkText", n), QString());
        slot.BookMarkSection = read.text(bookmarkKey("BookMarkSection", n), QString());
        slot.BookMarkPage = read.text(bookmarkKey("BookMarkPage", n), QString());
        slot.BookMarkID = read.text(bookmarkKey("BookMarkID", n), QString());
    }
}

void SaveSettings()
{
    platform::SettingsStore store(kSettingsApplication);
    const Globals& g = globals();
    const DisplaySettings& s = g.CurrentSettings;
    const auto write = [&store](const QString& key, const QString& value) {
        store.setValue(kSettingsSection, key, value);
    };

    // Every value is written whether it changed or not; nothing is removed from the store.
    write(kForeColorWritten, intToText(s.ForeColor));
    write(kBackColor, intToText(s.BackColor));
    write(kFontName, s.FontName);
    write(kFontSize, intToText(s.FontSize));
    write(kFontBold, intToText(s.FontBold));
    write(kFontItalic, intToText(s.FontItalic));
    write(kParagraphsPerPage, intToText(s.ParagraphsPerPage));
    write(kNoteHeight, intToText(s.NoteHeight));
    write(kViewNote, boolToText(s.ViewNote));
    write(kCommunityNameWritten, g.CommunityName);

    for (int n = 0; n < kBookmarkSlotCount; ++n) {
        const BookmarkSlot& slot = g.BookmarkSlots[n];
        write(bookmarkKey("BookMarkText", n), slot.BookMarkText);
        write(bookmarkKey("BookMarkSection", n), slot.BookMarkSection);
        write(bookmarkKey("BookMarkPage", n), slot.BookMarkPage);
        write(bookmarkKey("BookMarkID", n), slot.BookMarkID);
    }

    // The program is about to end; a store that cannot be written is not reported.
    store.sync();

    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

void SaveCommunityName(const QString& name)
{
    platform::SettingsStore store(kSettingsApplication);
    store.setValue(kSettingsSection, kCommunityNameWritten, name);
    store.sync();
}

}  // namespace app
