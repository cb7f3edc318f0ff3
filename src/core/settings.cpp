#include "core/settings.h"

#include "core/reader_settings.h"
#include "core/platform/settings_store.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace core {

namespace {

// Whether a text is written as a plain decimal number: a sign, ASCII digits with at most one
// point among or before them, and a power of ten. It keeps out what the locale parser would
// also take ("inf", "nan", group separators). Checked by hand rather than by a regular
// expression: the settings are read at every start, and a pattern compiled there brought half
// a megabyte of the pattern library's code into memory and cost more than the rest of the
// reading.
bool isPlainNumber(QStringView text)
{
    qsizetype at = 0;
    const qsizetype end = text.size();
    const auto sign = [&] {
        if (at < end && (text[at] == u'+' || text[at] == u'-'))
            ++at;
    };
    const auto digits = [&] {
        const qsizetype from = at;
        while (at < end && text[at] >= u'0' && text[at] <= u'9')
            ++at;
        return at - from;
    };
    sign();
    const qsizetype whole = digits();
    qsizetype fraction = 0;
    if (at < end && text[at] == u'.') {
        ++at;
        fraction = digits();
    }
    if (whole == 0 && fraction == 0)
        return false;
    if (at < end && (text[at] == u'e' || text[at] == u'E')) {
        ++at;
        sign();
        if (digits() == 0)
            return false;
    }
    return at == end;
}

// The number a text stands for, before any rounding.
std::optional<double> textToNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (!isPlainNumber(trimmed))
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
    // A missing key, or a stored text that is not a number, gives the default of that key only.
    qint16 int16(const QString& key, qint16 defaultValue) const
    {
        return textToInt16(text(key, QString())).value_or(defaultValue);
    }
    qint32 int32(const QString& key, qint32 defaultValue) const
    {
        return textToInt32(text(key, QString())).value_or(defaultValue);
    }
    bool boolean(const QString& key, bool defaultValue) const
    {
        return textToBool(text(key, QString())).value_or(defaultValue);
    }
    bool holds(const QString& key) const { return m_store.contains(kSettingsSection, key); }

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

namespace {

// The values of a run that the store keeps, and their stored texts in the order SaveSettings
// writes them.
struct Snapshot {
    DisplaySettings display;
    QString community;
    std::array<BookmarkSlot, kBookmarkSlotCount> marks;

    static Snapshot of(const ReaderSettings& r) { return {r.display(), r.communityName(), r.bookmarkSlots()}; }
};

struct KeyText {
    QString key;
    QString text;
};

// Display settings and the community name: the keys written and their texts.
std::vector<KeyText> plainTexts(const Snapshot& s)
{
    const DisplaySettings& d = s.display;
    return {
        {kForeColorWritten, intToText(d.ForeColor)},
        {kBackColor, intToText(d.BackColor)},
        {kFontName, d.FontName},
        {kFontSize, intToText(d.FontSize)},
        {kFontBold, intToText(d.FontBold)},
        {kFontItalic, intToText(d.FontItalic)},
        {kParagraphsPerPage, intToText(d.ParagraphsPerPage)},
        {kNoteHeight, intToText(d.NoteHeight)},
        {kViewNote, boolToText(d.ViewNote)},
        {kCommunityNameWritten, s.community},
    };
}

// The four keys of a slot and their texts.
std::array<KeyText, 4> slotTexts(const BookmarkSlot& slot, int n)
{
    return {KeyText{bookmarkKey("BookMarkText", n), slot.BookMarkText},
            KeyText{bookmarkKey("BookMarkSection", n), slot.BookMarkSection},
            KeyText{bookmarkKey("BookMarkPage", n), slot.BookMarkPage},
            KeyText{bookmarkKey("BookMarkID", n), slot.BookMarkID}};
}

// The slot's four texts, each read through text(key).
template <typename Text>
BookmarkSlot readSlot(int n, const Text& text)
{
    return {text(bookmarkKey("BookMarkText", n)), text(bookmarkKey("BookMarkSection", n)),
            text(bookmarkKey("BookMarkPage", n)), text(bookmarkKey("BookMarkID", n))};
}

// Slots 0..8 are the reader's bookmarks; slot 9 is carried through like any other setting.
constexpr int kReaderSlots = kBookmarkSlotCount - 1;
using Slots = std::array<BookmarkSlot, kBookmarkSlotCount>;

bool sameReaderSlots(const Slots& a, const Slots& b)
{
    for (int n = 0; n < kReaderSlots; ++n) {
        if (a[size_t(n)] != b[size_t(n)])
            return false;
    }
    return true;
}

// The bookmarks (slots with a description) of the reader's slots, in slot order.
std::vector<BookmarkSlot> bookmarksOf(const Slots& marks)
{
    std::vector<BookmarkSlot> list;
    for (int n = 0; n < kReaderSlots; ++n) {
        if (!marks[size_t(n)].BookMarkText.isEmpty())
            list.push_back(marks[size_t(n)]);
    }
    return list;
}

// Takes from the list the first bookmark equal to this one; false when there is none.
bool take(std::vector<BookmarkSlot>& list, const BookmarkSlot& slot)
{
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == slot) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

// The reader's marks as they must be stored: this run's changes (from loaded to now) put over
// what the file holds at the end (stored), which another copy of the program may have changed
// meanwhile. A bookmark this run added goes to a slot that is free in the file; one it removed
// or edited is removed or edited where the file holds it; the other copy's are kept.
Slots mergedSlots(const Slots& loaded, const Slots& now, const Slots& stored)
{
    if (sameReaderSlots(now, loaded))
        return stored;
    if (sameReaderSlots(stored, loaded))
        return now;

    std::vector<BookmarkSlot> removed = bookmarksOf(loaded);
    std::vector<BookmarkSlot> added;
    for (const BookmarkSlot& b : bookmarksOf(now)) {
        if (!take(removed, b))
            added.push_back(b);
    }
    Slots merged = stored;
    const auto find = [&merged](const BookmarkSlot& b) -> BookmarkSlot* {
        for (int n = 0; n < kReaderSlots; ++n) {
            if (!merged[size_t(n)].BookMarkText.isEmpty() && merged[size_t(n)] == b)
                return &merged[size_t(n)];
        }
        return nullptr;
    };
    // An edit changes a bookmark's description and keeps its section: it is the removal and the
    // addition of one section's bookmark, taken together so that it stays in its slot.
    for (auto r = removed.begin(); r != removed.end();) {
        auto a = std::find_if(added.begin(), added.end(), [&](const BookmarkSlot& b) {
            return b.BookMarkID.trimmed() == r->BookMarkID.trimmed() && b.BookMarkSection == r->BookMarkSection
                   && b.BookMarkPage == r->BookMarkPage;
        });
        BookmarkSlot* there = a == added.end() ? nullptr : find(*r);
        if (there) {
            *there = *a;
            added.erase(a);
            r = removed.erase(r);
        } else {
            ++r;
        }
    }
    // A removed slot is marked as the edit dialog marks the marks it empties.
    for (const BookmarkSlot& r : removed) {
        if (BookmarkSlot* there = find(r))
            *there = BookmarkSlot{QString(), QString(), QString(), QStringLiteral("-1")};
    }
    for (const BookmarkSlot& a : added) {
        if (find(a))
            continue;
        for (int n = 0; n < kReaderSlots; ++n) {
            if (merged[size_t(n)].BookMarkText.isEmpty()) {
                merged[size_t(n)] = a;
                break;
            }
        }
        // With all nine marks in use the bookmark finds no room, as in the Add dialog.
    }
    for (int n = kReaderSlots; n < kBookmarkSlotCount; ++n)
        merged[size_t(n)] = stored[size_t(n)];
    return merged;
}

constexpr qint16 kSmallestFontSize = 8;
constexpr qint16 kLargestFontSize = 72;

bool isColour(qint32 value)
{
    return value >= 0 && value <= 0xFFFFFF;
}

// What LoadSettings read, or nothing before the first load: the settings a run changed are those
// that differ from it.
std::optional<Snapshot>& loadedSettings()
{
    static std::optional<Snapshot> loaded;
    return loaded;
}

// For each of plainTexts' keys, whether the store held it when LoadSettings read it.
std::vector<bool>& heldAtLoad()
{
    static std::vector<bool> held;
    return held;
}

// Field number index of plainTexts, copied.
void copyPlainField(Snapshot& to, const Snapshot& from, size_t index)
{
    DisplaySettings& t = to.display;
    const DisplaySettings& f = from.display;
    switch (index) {
    case 0: t.ForeColor = f.ForeColor; break;
    case 1: t.BackColor = f.BackColor; break;
    case 2: t.FontName = f.FontName; break;
    case 3: t.FontSize = f.FontSize; break;
    case 4: t.FontBold = f.FontBold; break;
    case 5: t.FontItalic = f.FontItalic; break;
    case 6: t.ParagraphsPerPage = f.ParagraphsPerPage; break;
    case 7: t.NoteHeight = f.NoteHeight; break;
    case 8: t.ViewNote = f.ViewNote; break;
    default: to.community = from.community; break;
    }
}

}  // namespace

void LoadSettings()
{
    const Reader read;
    DisplaySettings s;
    // The defaults are the record's own.
    const DisplaySettings defaults;

    s.FontName = read.text(kFontName, defaults.FontName);
    s.FontSize = read.int16(kFontSize, defaults.FontSize);
    s.FontBold = read.int16(kFontBold, defaults.FontBold);
    s.FontItalic = read.int16(kFontItalic, defaults.FontItalic);
    s.ParagraphsPerPage = read.int16(kParagraphsPerPage, defaults.ParagraphsPerPage);
    // A page size outside 1..10 has no menu item and cannot be chosen in the program.
    if (s.ParagraphsPerPage < 1 || s.ParagraphsPerPage > 10)
        s.ParagraphsPerPage = defaults.ParagraphsPerPage;
    // A colour is 0x00BBGGRR, and a font outside 8..72 points leaves no readable page: a value
    // typed into the file by hand beyond them is a bad value of that key.
    if (s.FontSize < kSmallestFontSize || s.FontSize > kLargestFontSize)
        s.FontSize = defaults.FontSize;
    s.ForeColor = read.int32(kForeColorRead, defaults.ForeColor);
    if (!isColour(s.ForeColor))
        s.ForeColor = defaults.ForeColor;
    s.BackColor = read.int32(kBackColor, defaults.BackColor);
    if (!isColour(s.BackColor))
        s.BackColor = defaults.BackColor;
    s.NoteHeight = read.int16(kNoteHeight, defaults.NoteHeight);
    s.ViewNote = read.boolean(kViewNote, defaults.ViewNote);
    ReaderSettings& settings = readerSettings();
    settings.setDisplay(s);
    settings.setCommunityName(read.text(kCommunityNameRead,
                                        QStringLiteral("The Local Spiritual Assembly of the Ostelans of ")));

    BookmarkSlots marks;
    for (int n = 0; n < kBookmarkSlotCount; ++n)
        marks[size_t(n)] = readSlot(n, [&read](const QString& key) { return read.text(key, QString()); });
    settings.setBookmarkSlots(marks);
    loadedSettings() = Snapshot::of(settings);
    std::vector<bool>& held = heldAtLoad();
    held.clear();
    for (const KeyText& kt : plainTexts(*loadedSettings()))
        held.push_back(read.holds(kt.key));
}

void SettingsSetAtStart()
{
    std::optional<Snapshot>& loaded = loadedSettings();
    if (!loaded)
        return;
    const Snapshot now = Snapshot::of(readerSettings());
    const std::vector<bool>& held = heldAtLoad();
    for (size_t i = 0; i < held.size(); ++i) {
        if (!held[i])
            copyPlainField(*loaded, now, i);
    }
}

bool SaveSettings(QString* error)
{
    const Snapshot now = Snapshot::of(readerSettings());
    // Holding the file from the moment it is read until it is written: another copy ending at
    // the same moment waits, and then puts its changes over these.
    platform::SettingsStore store(kSettingsApplication, platform::SettingsStore::Access::Update);
    const auto write = [&store](const KeyText& kt) { store.setValue(kSettingsSection, kt.key, kt.text); };
    const auto missing = [&store](const KeyText& kt) { return !store.contains(kSettingsSection, kt.key); };

    const std::optional<Snapshot>& loaded = loadedSettings();
    // Only what changed during the run is written, over what the file holds now (another copy
    // may have written since this one started). A key the file does not hold is written all the
    // same, so that the file lists every setting after the first run.
    const std::vector<KeyText> nowPlain = plainTexts(now);
    const std::vector<KeyText> loadedPlain = loaded ? plainTexts(*loaded) : std::vector<KeyText>();
    for (size_t i = 0; i < nowPlain.size(); ++i) {
        if (!loaded || nowPlain[i].text != loadedPlain[i].text || missing(nowPlain[i]))
            write(nowPlain[i]);
    }

    Slots stored;
    for (int n = 0; n < kBookmarkSlotCount; ++n)
        stored[size_t(n)] = readSlot(n, [&store](const QString& key) { return store.value(kSettingsSection, key, QString()); });
    Slots target = loaded ? mergedSlots(loaded->marks, now.marks, stored) : now.marks;
    // Slot 9 is a setting like the others: this run's value when it changed it.
    if (!loaded || now.marks[kReaderSlots] != loaded->marks[kReaderSlots])
        target[kReaderSlots] = now.marks[kReaderSlots];
    for (int n = 0; n < kBookmarkSlotCount; ++n) {
        const std::array<KeyText, 4> want = slotTexts(target[size_t(n)], n);
        const std::array<KeyText, 4> have = slotTexts(stored[size_t(n)], n);
        for (size_t f = 0; f < want.size(); ++f) {
            if (!loaded || want[f].text != have[f].text || missing(want[f]))
                write(want[f]);
        }
    }

    const bool saved = store.sync();
    if (saved)
        loadedSettings() = now;
    else if (error)
        *error = store.errorString();

    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
    return saved;
}

bool SaveCommunityName(const QString& name, QString* error)
{
    platform::SettingsStore store(kSettingsApplication, platform::SettingsStore::Access::Update);
    store.setValue(kSettingsSection, kCommunityNameWritten, name);
    if (!store.sync()) {
        if (error)
            *error = store.errorString();
        return false;
    }
    // Written already: the end of the run writes it again only when it changes once more.
    if (std::optional<Snapshot>& loaded = loadedSettings())
        loaded->community = name;
    return true;
}

}  // namespace core
