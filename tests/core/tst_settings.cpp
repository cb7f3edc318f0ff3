// The settings store and the loading and saving of the reader's settings.

#include "core/reader_settings.h"
#include "core/settings.h"
#include "core/platform/settings_store.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using core::DisplaySettings;
using core::readerSettings;

namespace {

// The name ends with a blank, and the tests compare it exactly, so a load or save that trimmed the
// stored text would fail them.
const QString kDefaultCommunity = QStringLiteral("The Local Spiritual Assembly of the Ostelans of ");

// The path comes from the test environment. storeKeepsApplicationsApart checks that the store
// works out the same path for "korvin", which is what lets the raw helpers below look at the file
// the program writes.
QString settingsFile()
{
    return testing::TestEnvironment::instance().settingsFile();
}

// Writes the settings file by hand, as another program or an older run would have left it.
void writeRawFile(const QByteArray& content)
{
    // QFile::open does not create missing folders, so the path has to exist before the file is
    // opened.
    QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
    QFile f(settingsFile());
    // A failed QVERIFY records the failure and returns from this helper alone; the test that
    // called it runs on.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The bytes may still be in QFile's buffer here; they reach the disk when f is destroyed at
    // the end of the function, before the caller loads anything.
    f.write(content);
}

// The keys of section "Settings" exactly as they are spelled in the file.
QStringList rawKeys()
{
    // Plain QSettings is used instead of the program's store because the store matches keys in any
    // case and would hide how a key is spelled.
    QSettings raw(settingsFile(), QSettings::IniFormat);
    raw.beginGroup(QStringLiteral("Settings"));
    return raw.childKeys();
}

QString rawValue(const QString& key)
{
    // A missing key and an empty value both come back as an empty string, so a test that cares
    // about the difference has to look in rawKeys() as well.
    QSettings raw(settingsFile(), QSettings::IniFormat);
    return raw.value(QStringLiteral("Settings/") + key).toString();
}

// Values unlike every default, so that a test sees whether a load really replaced them.
void fillWithNonDefaults()
{
    // The values also lie inside the accepted ranges (size 20 in 8..72, 7 paragraphs in 1..10,
    // colours up to 0xFFFFFF), so a save and a load give them back unchanged. This function
    // changes memory alone; nothing reaches the file until SaveSettings().
    DisplaySettings s;
    s.FontName = QStringLiteral("Courier New");
    s.FontSize = 20;
    s.FontBold = -1;
    s.FontItalic = -1;
    s.ParagraphsPerPage = 7;
    s.ForeColor = 255;
    s.BackColor = 65280;
    s.NoteHeight = 1200;
    s.ViewNote = false;
    readerSettings().setDisplay(s);
    readerSettings().setCommunityName(QStringLiteral("Riverside"));
    core::BookmarkSlots marks;
    for (int n = 0; n < core::kBookmarkSlotCount; ++n) {
        core::BookmarkSlot& slot = marks[size_t(n)];
        // No two fields of the table hold the same text: slot 3 gets "text 3", section 13, page 23
        // and ID 103. Swapped fields or shifted slots therefore show up in a comparison.
        slot.BookMarkText = QStringLiteral("text %1").arg(n);
        slot.BookMarkSection = QString::number(10 + n);
        slot.BookMarkPage = QString::number(20 + n);
        slot.BookMarkID = QString::number(100 + n);
    }
    readerSettings().setBookmarkSlots(marks);
}

void writeStored(const QString& key, const QString& value)
{
    // Going through the store means the key replaces an existing one in whatever case that was
    // spelled, as a write by the program would. The settings object in memory is not told, so this
    // also serves as a write by another copy.
    core::platform::SettingsStore store(core::kSettingsApplication);
    store.setValue(core::kSettingsSection, key, value);
    // The value has to be in the file before the test loads it, so the sync is checked here.
    QVERIFY(store.sync());
}

// A table of the reader's nine slots written compactly: entries separated by ',', "T@n" a
// bookmark described T on the section with ID n (its section label and page n too), "~" a slot
// the edit dialog emptied (identifier "-1"), nothing an unused slot.
std::array<core::BookmarkSlot, core::kBookmarkSlotCount> slotTable(const QString& compact)
{
    // The braces leave the slots not named in the text with empty fields, which is the form of an
    // unused slot. Index 9 stays so, because the loop stops at nine.
    std::array<core::BookmarkSlot, core::kBookmarkSlotCount> table{};
    // Splitting an empty string gives one empty entry, so "" stands for a table with no bookmarks.
    const QStringList entries = compact.split(QLatin1Char(','));
    for (int n = 0; n < entries.size() && n < 9; ++n) {
        const QString e = entries[n].trimmed();
        if (e == QLatin1String("~")) {
            // An emptied slot differs from an unused one by its identifier alone; its text,
            // section and page stay empty.
            table[n].BookMarkID = QStringLiteral("-1");
        } else if (!e.isEmpty()) {
            // An entry that is neither empty nor "~" must contain '@', since part[1] is read
            // without a check. "B mark@2" becomes the text "B mark" with section, page and ID all
            // "2".
            const QStringList part = e.split(QLatin1Char('@'));
            table[n] = {part[0], part[1], part[1], part[1]};
        }
    }
    return table;
}

// The reader's slots as the settings file holds them, in the same compact form.
QString storedSlotTable()
{
    // A store opened here reads what is in the file now, independent of the slots that
    // readerSettings() holds.
    core::platform::SettingsStore store(core::kSettingsApplication);
    // The fallback is an empty string, so a key that was never written reads the same as an empty
    // one. The key is the field name followed by the slot number, such as "BookMarkPage2".
    const auto get = [&](const char* field, int n) {
        return store.value(core::kSettingsSection, QLatin1String(field) + QString::number(n), QString());
    };
    QStringList entries;
    for (int n = 0; n < 9; ++n) {
        // The text decides whether the slot holds a bookmark; the identifier of a slot without
        // text matters only for telling "~" from unused.
        const QString text = get("BookMarkText", n);
        if (!text.isEmpty()) {
            // A bookmark whose fields came from two different ones shows as such.
            const QString id = get("BookMarkID", n);
            // slotTable() gives section, page and ID the same number, so any difference between
            // them means that a merge combined fields of two bookmarks.
            const bool whole = get("BookMarkSection", n) == id && get("BookMarkPage", n) == id;
            entries << text + QLatin1Char('@') + (whole ? id : QStringLiteral("mixed"));
        } else {
            entries << (get("BookMarkID", n) == QLatin1String("-1") ? QStringLiteral("~") : QString());
        }
    }
    // Unused slots at the end are dropped, so a table with one bookmark reads "X@5" and not "X@5"
    // with eight commas. Emptied slots are written "~" and stay, and an unused slot between two
    // others keeps its place as an empty entry.
    while (!entries.isEmpty() && entries.last().isEmpty())
        entries.removeLast();
    return entries.join(QLatin1Char(','));
}

// The file as another copy of the program leaves it when it ends: these slots written over it.
void otherCopyWritesSlots(const QString& compact)
{
    // The write bypasses readerSettings(), so this copy's record of what it loaded stays as it
    // was. The merge tests call this twice: once for the file as it is at the start, and again for
    // the other copy's later write.
    const auto table = slotTable(compact);
    core::platform::SettingsStore store(core::kSettingsApplication);
    // Empty fields are written too, so bookmarks from an earlier call do not survive in slots that
    // this table leaves unused.
    for (int n = 0; n < 9; ++n) {
        const core::BookmarkSlot& slot = table[n];
        store.setValue(core::kSettingsSection, QStringLiteral("BookMarkText%1").arg(n), slot.BookMarkText);
        store.setValue(core::kSettingsSection, QStringLiteral("BookMarkSection%1").arg(n), slot.BookMarkSection);
        store.setValue(core::kSettingsSection, QStringLiteral("BookMarkPage%1").arg(n), slot.BookMarkPage);
        store.setValue(core::kSettingsSection, QStringLiteral("BookMarkID%1").arg(n), slot.BookMarkID);
    }
    QVERIFY(store.sync());
}

}  // namespace

// Tests of the text conversions, the store, and the load and save built on them. Most cases put
// something in the file by hand, through the store or with SaveSettings(), call LoadSettings(),
// and compare either the shared readerSettings() object or the raw file with what is expected.
// Both the file and that object outlive a single test, so init() clears them. A test that saves
// and loads again calls reset() between the two, since otherwise values still in memory could pass
// for loaded ones.
class TestSettings : public QObject {
    Q_OBJECT

private slots:
    void init();

    // Qt Test pairs each function with the one of the same name ending in "_data" and runs it once
    // for each row that one adds.
    void int16Conversion_data();
    void int16Conversion();
    void int32Conversion_data();
    void int32Conversion();
    void boolConversion_data();
    void boolConversion();
    void textForms();

    void storeMatchesKeysInAnyCase();
    void storeKeepsBlanksAndSpecialTexts();
    void storeKeepsApplicationsApart();

    void firstRunGivesDefaults();
    void roundTrip();
    void blackTextReadBackUnderOtherSpelling();
    void communityNameKeepsSingleValue();
    void saveCommunityNameWritesAtOnce();
    void viewNote_data();
    void viewNote();
    void badValueGivesDefaultForThatKeyAlone_data();
    void badValueGivesDefaultForThatKeyAlone();
    void paragraphsPerPageRange_data();
    void paragraphsPerPageRange();
    void coloursAndFontSizeRange_data();
    void coloursAndFontSizeRange();
    void fileWrittenForTheReaderAlone_data();
    void fileWrittenForTheReaderAlone();
    void allFortyBookmarkKeysWritten();
    void saveDeletesNothing();
    void malformedFileGivesDefaults();
    void unwritableFolderDoesNotCrash();

    void bookmarksOfTwoCopiesMerged_data();
    void bookmarksOfTwoCopiesMerged();
    void otherSettingsOfTwoCopiesMerged();
    void communityNameWrittenAtOnceIsNotWrittenAgain();
    void keysWrittenAsTheyWere();

    void changeSignalsNameThePart();
};

// Qt Test calls this before each test function and again before each data row, so rows cannot
// affect one another through the file or the settings object.
void TestSettings::init()
{
    testing::TestEnvironment::instance().clearSettings();
    core::readerSettings().reset();
}

// The rows set out the accepted form: blanks around the number are ignored, a fraction or a power
// of ten is allowed, and the rest of the text must belong to the number. The result is rounded to
// a whole number and then checked against the 16-bit range.
void TestSettings::int16Conversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    QTest::newRow("plain") << "12" << true << 12;
    QTest::newRow("blanks around") << " 12 " << true << 12;
    QTest::newRow("old positive form") << " 4" << true << 4;
    QTest::newRow("negative") << "-1" << true << -1;
    QTest::newRow("plus sign") << "+7" << true << 7;
    // A half goes to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Ordinary rounding away
    // from zero would give 13 for the first.
    QTest::newRow("half down to even") << "12.5" << true << 12;
    QTest::newRow("half up to even") << "13.5" << true << 14;
    QTest::newRow("negative half to even") << "-2.5" << true << -2;
    QTest::newRow("above half") << "12.51" << true << 13;
    QTest::newRow("below half") << "12.49" << true << 12;
    QTest::newRow("largest") << "32767" << true << 32767;
    QTest::newRow("smallest") << "-32768" << true << -32768;
    // The range applies after rounding. 32767.5 lies between 32767 and 32768, the even one is
    // 32768, and that no longer fits 16 bits, so there is no value.
    QTest::newRow("rounds out of range") << "32767.5" << false << 0;
    QTest::newRow("too large") << "99999" << false << 0;
    QTest::newRow("too small") << "-32769" << false << 0;
    QTest::newRow("letters") << "abc" << false << 0;
    QTest::newRow("number then letters") << "12abc" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("blanks only") << "   " << false << 0;
    // General floating-point parsers often take this word for a number, so it needs a row of its
    // own.
    QTest::newRow("infinity word") << "inf" << false << 0;
    QTest::newRow("group separator") << "1,000" << false << 0;
    QTest::newRow("point at the end") << "7." << true << 7;
    // One half rounds to zero, the even neighbour, so the text is valid and the value is 0.
    QTest::newRow("point at the start") << ".5" << true << 0;
    // 25e-1 is 2.5, which shows that the power is applied before the rounding to 2.
    QTest::newRow("power of ten") << "25e-1" << true << 2;
    QTest::newRow("signed power of ten") << "-1E+2" << true << -100;
    QTest::newRow("point alone") << "." << false << 0;
    QTest::newRow("sign alone") << "-" << false << 0;
    QTest::newRow("two points") << "1.2.3" << false << 0;
    QTest::newRow("power without digits") << "1e" << false << 0;
    QTest::newRow("fractional power") << "1e1.5" << false << 0;
    QTest::newRow("two signs") << "--1" << false << 0;
    // U+0663 is a decimal digit in Unicode, so a test by character class would accept it; the
    // conversion takes ASCII digits alone.
    QTest::newRow("other script's digits") << QString::fromUtf8("\u0663") << false << 0;
}

void TestSettings::int16Conversion()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const std::optional<qint16> result = core::textToInt16(text);
    // Whether there is a value is compared first. In the failing rows the expected value of 0 is
    // never looked at, and reading an empty optional would be undefined.
    QCOMPARE(result.has_value(), ok);
    if (ok)
        QCOMPARE(int(*result), value);
}

// The rules are those of the 16-bit conversion with a wider range, which colours need: white is
// 0xFFFFFF, or 16777215, far above 32767.
void TestSettings::int32Conversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");

    QTest::newRow("white") << "16777215" << true << qint64(16777215);
    QTest::newRow("blue") << "16711680" << true << qint64(16711680);
    QTest::newRow("black") << "0" << true << qint64(0);
    // The same text gives no value in int16Conversion, so the two functions must keep separate
    // limits.
    QTest::newRow("beyond 16 bits") << "99999" << true << qint64(99999);
    QTest::newRow("blanks") << "  -40000 " << true << qint64(-40000);
    QTest::newRow("half to even") << "2.5" << true << qint64(2);
    QTest::newRow("largest") << "2147483647" << true << qint64(2147483647);
    // This is one above the largest 32-bit value; the next row is too large even for 64 bits, so
    // an integer type cannot hold it on the way to the range check.
    QTest::newRow("too large") << "2147483648" << false << qint64(0);
    QTest::newRow("far too large") << "99999999999999999999999" << false << qint64(0);
    QTest::newRow("letters") << "white" << false << qint64(0);
    QTest::newRow("empty") << "" << false << qint64(0);
}

void TestSettings::int32Conversion()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    const std::optional<qint32> result = core::textToInt32(text);
    QCOMPARE(result.has_value(), ok);
    if (ok)
        QCOMPARE(qint64(*result), value);
}

// Two forms are accepted: the words True and False in any mix of case, and a number, where zero is
// false and anything else is true. Other words, "yes" among them, give no value, so the caller can
// fall back on a default.
void TestSettings::boolConversion_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("value");

    QTest::newRow("True") << "True" << true << true;
    QTest::newRow("false") << "false" << true << false;
    QTest::newRow("TRUE") << "TRUE" << true << true;
    QTest::newRow("FaLsE") << "FaLsE" << true << false;
    QTest::newRow("zero") << "0" << true << false;
    QTest::newRow("minus one") << "-1" << true << true;
    QTest::newRow("two") << "2" << true << true;
    // The number is compared with zero without rounding. Rounded half to even, 0.5 would become 0
    // and read as false.
    QTest::newRow("fraction") << "0.5" << true << true;
    QTest::newRow("zero with blanks") << " 0 " << true << false;
    QTest::newRow("maybe") << "maybe" << false << false;
    QTest::newRow("yes") << "yes" << false << false;
    QTest::newRow("empty") << "" << false << false;
}

void TestSettings::boolConversion()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, value);
    const std::optional<bool> result = core::textToBool(text);
    QCOMPARE(result.has_value(), ok);
    if (ok)
        QCOMPARE(*result, value);
}

void TestSettings::textForms()
{
    // Positive numbers are written without a leading blank, although the conversions still read
    // the older form " 4".
    QCOMPARE(core::intToText(12), QStringLiteral("12"));
    QCOMPARE(core::intToText(-1), QStringLiteral("-1"));
    QCOMPARE(core::intToText(16711680), QStringLiteral("16711680"));
    // The spelling is fixed with a capital letter, and boolConversion shows that it reads back.
    QCOMPARE(core::boolToText(true), QStringLiteral("True"));
    QCOMPARE(core::boolToText(false), QStringLiteral("False"));
}

void TestSettings::storeMatchesKeysInAnyCase()
{
    {
        // The store lives in its own block, so the store opened next has to find the value through
        // the file and not in this object.
        core::platform::SettingsStore store(QStringLiteral("korvin"));
        store.setValue(QStringLiteral("Settings"), QStringLiteral("ForeColor"), QStringLiteral("0"));
        QVERIFY(store.sync());
    }
    {
        core::platform::SettingsStore store(QStringLiteral("korvin"));
        QCOMPARE(store.value(QStringLiteral("Settings"), QStringLiteral("Forecolor"), QStringLiteral("x")),
                 QStringLiteral("0"));
        QCOMPARE(store.value(QStringLiteral("Settings"), QStringLiteral("FORECOLOR"), QStringLiteral("x")),
                 QStringLiteral("0"));
        // A key that was not set gives the fallback "x", which shows that the "0" above came from
        // the file.
        QCOMPARE(store.value(QStringLiteral("Settings"), QStringLiteral("BackColor"), QStringLiteral("x")),
                 QStringLiteral("x"));
        // Rewriting under another spelling replaces the value instead of adding a second one.
        store.setValue(QStringLiteral("Settings"), QStringLiteral("FOREcolor"), QStringLiteral("255"));
        // The new value is visible under yet another spelling before sync() has been called.
        QCOMPARE(store.value(QStringLiteral("Settings"), QStringLiteral("ForeColor"), QStringLiteral("x")),
                 QStringLiteral("255"));
        QVERIFY(store.sync());
    }
    // One key is left, in the spelling used last; with two spellings side by side in the file, a
    // later read could pick the stale one.
    QCOMPARE(rawKeys(), QStringList{QStringLiteral("FOREcolor")});
    QCOMPARE(rawValue(QStringLiteral("FOREcolor")), QStringLiteral("255"));
}

void TestSettings::storeKeepsBlanksAndSpecialTexts()
{
    // These are texts an INI file can damage: blanks at either end may be trimmed, a comma
    // separates list entries for QSettings, a semicolon can start a comment, a leading '@' marks
    // an encoded value, and quotes, backslashes and non-ASCII letters need escaping.
    const QStringList texts{QStringLiteral(" 4"), QStringLiteral("ends with a blank "),
                            QStringLiteral("Assembly of A, B; C"), QStringLiteral("@home"),
                            QStringLiteral("quote \" and back\\slash"), QStringLiteral("Ünïcödé")};
    {
        core::platform::SettingsStore store(QStringLiteral("korvin"));
        for (int i = 0; i < texts.size(); ++i)
            store.setValue(QStringLiteral("Settings"), QStringLiteral("Key%1").arg(i), texts[i]);
        QVERIFY(store.sync());
    }
    // The reading store is a new one, and the keys are asked for as "key0" where "Key0" was
    // written, so case matching is tested together with the escaping.
    core::platform::SettingsStore store(QStringLiteral("korvin"));
    for (int i = 0; i < texts.size(); ++i)
        QCOMPARE(store.value(QStringLiteral("Settings"), QStringLiteral("key%1").arg(i), QString()), texts[i]);
}

void TestSettings::storeKeepsApplicationsApart()
{
    QCOMPARE(core::platform::SettingsStore::filePath(QStringLiteral("korvin")), settingsFile());
    {
        // Another application name leads to another file, so the same section and key there must
        // not answer for "korvin".
        core::platform::SettingsStore other(QStringLiteral("otherbook"));
        other.setValue(QStringLiteral("Settings"), QStringLiteral("FontName"), QStringLiteral("Arial"));
        QVERIFY(other.sync());
    }
    QVERIFY(QFile::exists(core::platform::SettingsStore::filePath(QStringLiteral("otherbook"))));
    core::platform::SettingsStore store(QStringLiteral("korvin"));
    QCOMPARE(store.value(QStringLiteral("Settings"), QStringLiteral("FontName"), QStringLiteral("none")),
             QStringLiteral("none"));
    QCOMPARE(store.value(QStringLiteral("Other"), QStringLiteral("FontName"), QStringLiteral("none")),
             QStringLiteral("none"));
    // The second file is removed here so that later tests do not find it.
    QFile::remove(core::platform::SettingsStore::filePath(QStringLiteral("otherbook")));
}

void TestSettings::firstRunGivesDefaults()
{
    // Memory is filled with other values first; a load that skipped a missing key instead of
    // setting its default would leave one of them standing.
    fillWithNonDefaults();
    core::LoadSettings();

    const DisplaySettings& s = readerSettings().display();
    QCOMPARE(s.FontName, QStringLiteral("Times New Roman"));
    QCOMPARE(s.FontSize, qint16(12));
    QCOMPARE(s.FontBold, qint16(0));
    QCOMPARE(s.FontItalic, qint16(0));
    QCOMPARE(s.ParagraphsPerPage, qint16(4));
    // The default text colour is 0xFFFFFF and the default background 0xFF0000, the white and blue
    // of int32Conversion.
    QCOMPARE(s.ForeColor, qint32(16777215));
    QCOMPARE(s.BackColor, qint32(16711680));
    QCOMPARE(s.NoteHeight, qint16(500));
    QCOMPARE(s.ViewNote, true);
    QCOMPARE(readerSettings().communityName(), kDefaultCommunity);
    for (const core::BookmarkSlot& slot : readerSettings().bookmarkSlots()) {
        QVERIFY(slot.BookMarkText.isEmpty());
        QVERIFY(slot.BookMarkSection.isEmpty());
        QVERIFY(slot.BookMarkPage.isEmpty());
        QVERIFY(slot.BookMarkID.isEmpty());
    }
    // Reading alone leaves no file behind.
    QVERIFY(!QFile::exists(settingsFile()));
}

void TestSettings::roundTrip()
{
    // SaveSettings() writes what changed since the last load, so the test starts from a load, as
    // the program does.
    core::LoadSettings();
    fillWithNonDefaults();
    // Two special slots join the ordinary ones: slot 9 keeps its text but has the identifier "-1",
    // and slot 4 is wholly empty. Both have to come back as they are, with neither turned into the
    // other.
    core::BookmarkSlot cleared = readerSettings().bookmarkSlot(9);
    cleared.BookMarkID = QStringLiteral("-1");
    readerSettings().setBookmarkSlot(9, cleared);
    readerSettings().setBookmarkSlot(4, core::BookmarkSlot{});
    // These are copies, not references, because the reset below changes the object they are taken
    // from.
    const core::DisplaySettings savedDisplay = readerSettings().display();
    const QString savedCommunity = readerSettings().communityName();
    const core::BookmarkSlots savedSlots = readerSettings().bookmarkSlots();

    core::SaveSettings();
    // Without the reset the comparison would pass even if the load read nothing.
    core::readerSettings().reset();
    core::LoadSettings();

    QCOMPARE(readerSettings().display(), savedDisplay);
    QCOMPARE(readerSettings().communityName(), savedCommunity);
    for (int n = 0; n < core::kBookmarkSlotCount; ++n) {
        const core::BookmarkSlot& got = readerSettings().bookmarkSlots()[n];
        const core::BookmarkSlot& want = savedSlots[size_t(n)];
        QCOMPARE(got.BookMarkText, want.BookMarkText);
        QCOMPARE(got.BookMarkSection, want.BookMarkSection);
        QCOMPARE(got.BookMarkPage, want.BookMarkPage);
        QCOMPARE(got.BookMarkID, want.BookMarkID);
    }
    // The stored forms of numbers and booleans.
    QCOMPARE(rawValue(QStringLiteral("FontBold")), QStringLiteral("-1"));
    QCOMPARE(rawValue(QStringLiteral("ParagraphsPerPage")), QStringLiteral("7"));
    QCOMPARE(rawValue(QStringLiteral("ViewNote")), QStringLiteral("False"));
    QCOMPARE(rawValue(QStringLiteral("BookMarkID9")), QStringLiteral("-1"));
}

void TestSettings::blackTextReadBackUnderOtherSpelling()
{
    core::LoadSettings();
    // Zero is a real colour, black, so a stored "0" must not be taken for a missing value and
    // replaced by the white default.
    readerSettings().editDisplay([&](core::DisplaySettings& d) { d.ForeColor = 0; });
    core::SaveSettings();

    const QStringList keys = rawKeys();
    QVERIFY(keys.contains(QStringLiteral("ForeColor")));
    // rawKeys() gives the exact spelling, so this fails if a save adds the second spelling beside
    // the first.
    QVERIFY(!keys.contains(QStringLiteral("Forecolor")));
    QCOMPARE(rawValue(QStringLiteral("ForeColor")), QStringLiteral("0"));

    core::readerSettings().reset();
    core::LoadSettings();
    QCOMPARE(readerSettings().display().ForeColor, qint32(0));
}

void TestSettings::communityNameKeepsSingleValue()
{
    // The key is spelled "CommunityName" here, while the program writes "Communityname". The load
    // has to find it all the same, and the save has to replace it rather than add a second one.
    writeRawFile("[Settings]\nCommunityName=Old Town\n");
    core::LoadSettings();
    QCOMPARE(readerSettings().communityName(), QStringLiteral("Old Town"));

    readerSettings().setCommunityName(QStringLiteral("New Town"));
    core::SaveSettings();

    const QStringList keys = rawKeys();
    QCOMPARE(keys.count(QStringLiteral("Communityname")), 1);
    // A key passes if it is the program's spelling or a different name altogether; one that
    // differs from it in case alone fails.
    for (const QString& k : keys)
        QVERIFY2(k == QStringLiteral("Communityname")
                     || k.compare(QStringLiteral("CommunityName"), Qt::CaseInsensitive) != 0,
                 qPrintable(k));
    core::readerSettings().reset();
    core::LoadSettings();
    QCOMPARE(readerSettings().communityName(), QStringLiteral("New Town"));
}

void TestSettings::saveCommunityNameWritesAtOnce()
{
    writeRawFile("[Settings]\nCommunityName=Old Town\nFontSize=14\n");
    // No load comes first: the function writes this one key without needing the rest of the
    // settings in memory.
    core::SaveCommunityName(QStringLiteral("Hilltop "));

    // The order in which the keys are listed is no part of the test, so they are sorted before the
    // comparison.
    QStringList keys = rawKeys();
    keys.sort();
    QCOMPARE(keys, (QStringList{QStringLiteral("Communityname"), QStringLiteral("FontSize")}));
    core::LoadSettings();
    // The blank at the end survives the write, and the font size that was in the file is neither
    // lost nor set to its default.
    QCOMPARE(readerSettings().communityName(), QStringLiteral("Hilltop "));
    QCOMPARE(readerSettings().display().FontSize, qint16(14));
}

void TestSettings::viewNote_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("shown");

    QTest::newRow("False") << "False" << false;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("false") << "false" << false;
    QTest::newRow("True") << "True" << true;
    QTest::newRow("-1") << "-1" << true;
    // A text that is neither a boolean word nor a number gives the default, which is to show the
    // note.
    QTest::newRow("neither") << "perhaps" << true;
}

void TestSettings::viewNote()
{
    QFETCH(QString, stored);
    QFETCH(bool, shown);
    writeStored(QStringLiteral("ViewNote"), stored);
    // Memory holds the opposite of the expected value before the load, so the check passes only if
    // the load sets it.
    readerSettings().editDisplay([&](core::DisplaySettings& d) { d.ViewNote = !shown; });
    core::LoadSettings();
    QCOMPARE(readerSettings().display().ViewNote, shown);
}

void TestSettings::badValueGivesDefaultForThatKeyAlone_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("bad");

    QTest::newRow("FontSize") << "FontSize" << "large";
    QTest::newRow("FontBold") << "FontBold" << "bold";
    // The key is present but empty. That counts as a bad value and gives the default, just as a
    // word does.
    QTest::newRow("FontItalic") << "FontItalic" << "";
    QTest::newRow("ParagraphsPerPage") << "ParagraphsPerPage" << "many";
    QTest::newRow("Forecolor") << "ForeColor" << "black";
    // This is a number, but one too large for 32 bits; in the next row 99999 is too large for the
    // 16-bit note height.
    QTest::newRow("BackColor") << "BackColor" << "99999999999";
    QTest::newRow("NoteHeight") << "NoteHeight" << "99999";
    QTest::newRow("ViewNote") << "ViewNote" << "maybe";
}

void TestSettings::badValueGivesDefaultForThatKeyAlone()
{
    QFETCH(QString, key);
    QFETCH(QString, bad);

    // The file first holds a full set of valid settings unlike the defaults, and then one key is
    // spoiled. The other values must come back as stored, so a load that gave up at the first bad
    // key would be noticed.
    fillWithNonDefaults();
    core::SaveSettings();
    const DisplaySettings stored = readerSettings().display();
    writeStored(key, bad);

    // The expected result is the stored set with the default put in for the spoiled key alone.
    DisplaySettings expected = stored;
    if (key == QLatin1String("FontSize"))
        expected.FontSize = 12;
    else if (key == QLatin1String("FontBold"))
        expected.FontBold = 0;
    else if (key == QLatin1String("FontItalic"))
        expected.FontItalic = 0;
    else if (key == QLatin1String("ParagraphsPerPage"))
        expected.ParagraphsPerPage = 4;
    else if (key == QLatin1String("ForeColor"))
        expected.ForeColor = 16777215;
    else if (key == QLatin1String("BackColor"))
        expected.BackColor = 16711680;
    else if (key == QLatin1String("NoteHeight"))
        expected.NoteHeight = 500;
    else if (key == QLatin1String("ViewNote"))
        expected.ViewNote = true;
    // This guards the test itself: if a row named a key that no branch above handles, or the
    // stored value were already the default, the comparison below would prove nothing.
    QVERIFY(expected != stored);

    core::readerSettings().reset();
    core::LoadSettings();
    QCOMPARE(readerSettings().display(), expected);
    QCOMPARE(readerSettings().communityName(), QStringLiteral("Riverside"));
}

// A number outside 1..10 gives the default 4 and is not moved to the nearest limit: 11 becomes 4,
// not 10.
void TestSettings::paragraphsPerPageRange_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("used");

    QTest::newRow("0") << "0" << 4;
    QTest::newRow("11") << "11" << 4;
    QTest::newRow("-3") << "-3" << 4;
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("10") << "10" << 10;
    QTest::newRow("old form") << " 9" << 9;
    // Rounding comes before the range check, and a half goes to the even neighbour: 10.5 becomes
    // 10 and is kept, while 0.5 becomes 0 and gives the default.
    QTest::newRow("rounded into range") << "10.5" << 10;
    QTest::newRow("rounded out of range") << "0.5" << 4;
}

void TestSettings::paragraphsPerPageRange()
{
    QFETCH(QString, stored);
    QFETCH(int, used);
    writeStored(QStringLiteral("ParagraphsPerPage"), stored);
    // Six is neither the default nor the expected value of any row, so a load that left the old
    // number in place would fail.
    readerSettings().editDisplay([&](core::DisplaySettings& d) { d.ParagraphsPerPage = 6; });
    core::LoadSettings();
    QCOMPARE(int(readerSettings().display().ParagraphsPerPage), used);
}

// A colour outside 0..0xFFFFFF or a font size outside 8..72, typed into the file by hand, is
// read as that key's default; the other keys keep what the file holds.
void TestSettings::coloursAndFontSizeRange_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("used");

    // This is 0xFFFFFF plus one, the first value past the range. The next row does not even fit 32
    // bits, so it already fails in the conversion, with the same result.
    QTest::newRow("ForeColor too large") << "ForeColor" << "16777216" << 16777215;
    QTest::newRow("ForeColor far too large") << "ForeColor" << "99999999999" << 16777215;
    QTest::newRow("ForeColor negative") << "ForeColor" << "-1" << 16777215;
    QTest::newRow("ForeColor black") << "ForeColor" << "0" << 0;
    QTest::newRow("ForeColor largest") << "ForeColor" << "16777215" << 16777215;
    QTest::newRow("BackColor negative") << "BackColor" << "-1" << 16711680;
    // The largest 32-bit number converts without trouble, so the colour range alone can turn it
    // away.
    QTest::newRow("BackColor too large") << "BackColor" << "2147483647" << 16711680;
    QTest::newRow("BackColor white") << "BackColor" << "16777215" << 16777215;
    QTest::newRow("FontSize 5000") << "FontSize" << "5000" << 12;
    QTest::newRow("FontSize 7") << "FontSize" << "7" << 12;
    QTest::newRow("FontSize 0") << "FontSize" << "0" << 12;
    QTest::newRow("FontSize -12") << "FontSize" << "-12" << 12;
    QTest::newRow("FontSize 73") << "FontSize" << "73" << 12;
    // Both ends of the range belong to it: 8 and 72 are kept, while 7 and 73 above give 12.
    QTest::newRow("FontSize 8") << "FontSize" << "8" << 8;
    QTest::newRow("FontSize 72") << "FontSize" << "72" << 72;
}

void TestSettings::coloursAndFontSizeRange()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(int, used);

    fillWithNonDefaults();
    core::SaveSettings();
    const DisplaySettings before = readerSettings().display();
    writeStored(key, stored);
    core::readerSettings().reset();
    core::LoadSettings();
    // The rows use three keys, so the last branch stands for FontSize. Comparing the whole
    // structure also shows that no other display setting changed.
    DisplaySettings expected = before;
    if (key == QLatin1String("ForeColor"))
        expected.ForeColor = used;
    else if (key == QLatin1String("BackColor"))
        expected.BackColor = used;
    else
        expected.FontSize = qint16(used);
    QCOMPARE(readerSettings().display(), expected);
}

// The file holds bookmark descriptions and the community name: a new one is the reader's alone,
// and one whose mode the reader chose keeps it.
void TestSettings::fileWrittenForTheReaderAlone_data()
{
    QTest::addColumn<int>("existing");  // the mode of the file before, -1 for none
    QTest::addColumn<int>("after");

    // The modes are octal. A file that does not exist yet must end up readable and writable by its
    // owner alone; the other rows expect the mode they started with, so a writer that replaces the
    // file has to carry the mode over.
    QTest::newRow("new file") << -1 << 0600;
    QTest::newRow("readable by the group") << 0640 << 0640;
    QTest::newRow("readable by all") << 0644 << 0644;
    QTest::newRow("the reader's alone") << 0600 << 0600;
}

void TestSettings::fileWrittenForTheReaderAlone()
{
    QFETCH(int, existing);
    QFETCH(int, after);

    // A usual desktop's mask, which leaves a new file readable by all.
    const mode_t mask = ::umask(022);
    if (existing >= 0) {
        writeRawFile("[Settings]\nFontSize=14\n");
        // The mode is set explicitly because the one a file is created with also depends on the
        // mask above.
        QVERIFY(::chmod(QFile::encodeName(settingsFile()).constData(), mode_t(existing)) == 0);
    }
    fillWithNonDefaults();
    // The results are kept and checked after the mask is put back: a failing QVERIFY returns at
    // once and would leave the changed mask for later tests.
    const bool saved = core::SaveSettings();
    // A second write goes the same way as the first.
    core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.FontSize = 30; });
    const bool savedAgain = core::SaveSettings();
    ::umask(mask);
    QVERIFY(saved);
    QVERIFY(savedAgain);
    struct stat info {};
    QVERIFY(::stat(QFile::encodeName(settingsFile()).constData(), &info) == 0);
    // st_mode also holds the file type; the mask 07777 leaves the permission bits together with
    // the set-ID and sticky bits.
    QCOMPARE(int(info.st_mode & 07777), after);
    // The size 30 was set between the two saves, so finding it shows that the mode was checked on
    // a file the second save had really updated.
    QCOMPARE(rawValue(QStringLiteral("FontSize")), QStringLiteral("30"));
}

void TestSettings::allFortyBookmarkKeysWritten()
{
    core::LoadSettings();
    readerSettings().setBookmarkSlot(2, core::BookmarkSlot{QStringLiteral("Of love"), QStringLiteral("42"),
                                                   QStringLiteral("17"), QStringLiteral("42")});
    core::SaveSettings();

    const QStringList keys = rawKeys();
    // Four fields for each of ten slots make 40 keys, and the ten other settings listed below
    // bring the sum to 50. With no file there before, the save writes the keys of unused slots and
    // unchanged settings too.
    QCOMPARE(keys.size(), 50);
    for (const char* field : {"BookMarkText", "BookMarkSection", "BookMarkPage", "BookMarkID"}) {
        for (int n = 0; n < core::kBookmarkSlotCount; ++n) {
            const QString key = QLatin1String(field) + QString::number(n);
            // An unused slot has its keys with empty values. rawValue() cannot tell such a key
            // from a missing one, so its presence is checked separately.
            QVERIFY2(keys.contains(key), qPrintable(key));
            if (n != 2)
                QVERIFY2(rawValue(key).isEmpty(), qPrintable(key));
        }
    }
    QCOMPARE(rawValue(QStringLiteral("BookMarkText2")), QStringLiteral("Of love"));
    QCOMPARE(rawValue(QStringLiteral("BookMarkPage2")), QStringLiteral("17"));
    for (const char* key : {"ForeColor", "BackColor", "FontName", "FontSize", "FontBold", "FontItalic",
                            "ParagraphsPerPage", "NoteHeight", "ViewNote", "Communityname"})
        QVERIFY2(keys.contains(QLatin1String(key)), key);
    QCOMPARE(rawValue(QStringLiteral("Communityname")), kDefaultCommunity);
}

void TestSettings::saveDeletesNothing()
{
    // The file holds a key the program does not know and a section that is not its own; a save
    // that rebuilt the file from its own settings would lose both.
    writeRawFile("[Settings]\nSomethingElse=kept\n[Window]\nLeft=10\n");
    core::LoadSettings();
    core::SaveSettings();
    QCOMPARE(rawValue(QStringLiteral("SomethingElse")), QStringLiteral("kept"));
    QSettings raw(settingsFile(), QSettings::IniFormat);
    QCOMPARE(raw.value(QStringLiteral("Window/Left")).toString(), QStringLiteral("10"));
}

void TestSettings::malformedFileGivesDefaults()
{
    QByteArray junk("\xff\xfe\x01[[Settings\n=\n==broken\n\"unterminated\n[]\n]]\n", 40);
    // The constructor with a count puts real zero bytes into the data; appended as a string
    // literal, they would end at the first one.
    junk += QByteArray(64, '\0');
    junk += "\n@Variant(\\0\\0\\xff)\n";
    writeRawFile(junk);

    // The values in memory differ from the defaults, so the checks below show that the load
    // replaced them even though the file could not be used.
    fillWithNonDefaults();
    core::LoadSettings();
    const DisplaySettings s = readerSettings().display();
    QCOMPARE(s.FontName, QStringLiteral("Times New Roman"));
    QCOMPARE(s.FontSize, qint16(12));
    QCOMPARE(s.ParagraphsPerPage, qint16(4));
    QCOMPARE(s.ForeColor, qint32(16777215));
    QCOMPARE(s.ViewNote, true);
    QCOMPARE(readerSettings().communityName(), kDefaultCommunity);
    QVERIFY(readerSettings().bookmarkSlots()[0].BookMarkText.isEmpty());

    // The next save still stores the settings so that they read back.
    readerSettings().editDisplay([&](core::DisplaySettings& d) { d.FontSize = 16; });
    core::SaveSettings();
    core::readerSettings().reset();
    core::LoadSettings();
    QCOMPARE(readerSettings().display().FontSize, qint16(16));
}

void TestSettings::unwritableFolderDoesNotCrash()
{
    // Permissions do not stop the superuser, so the settings folder is blocked by a regular file
    // of its name: the folder cannot be made by anyone.
    QTemporaryDir blockedHome;
    QVERIFY(blockedHome.isValid());
    // The variable decides where the settings folder lies, for this process and the tests that
    // follow, so its old value is kept.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", blockedHome.path().toLocal8Bit());
    // The guard runs on each way out of the function, a failed check included, so the tests after
    // this one get their own folder back.
    const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", previous); });

    const QString blocker = blockedHome.path() + QStringLiteral("/korvin");
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a folder");
    }
    // The store would need a folder at the path where the blocking file stands. The comparison
    // also shows that the path follows the variable when it changes during the run.
    QCOMPARE(core::platform::SettingsStore::filePath(QStringLiteral("korvin")),
             blocker + QStringLiteral("/korvin.ini"));

    {
        core::platform::SettingsStore store(QStringLiteral("korvin"));
        store.setValue(QStringLiteral("Settings"), QStringLiteral("FontName"), QStringLiteral("Arial"));
        // A write that cannot be made is reported through the return value, and the store object
        // remains usable after it.
        QVERIFY(!store.sync());
        // What was set stays readable for the rest of the run.
        QCOMPARE(store.value(QStringLiteral("Settings"), QStringLiteral("fontname"), QString()),
                 QStringLiteral("Arial"));
    }

    fillWithNonDefaults();
    const core::DisplaySettings displayBefore = readerSettings().display();
    const QString communityBefore = readerSettings().communityName();
    // Both saves fail here, and neither may disturb what is in memory. SaveCommunityName() is
    // given another name on purpose: it writes to the store and leaves the name in
    // readerSettings() as it was.
    core::SaveSettings();
    core::SaveCommunityName(QStringLiteral("Anywhere"));
    QCOMPARE(readerSettings().display(), displayBefore);
    QCOMPARE(readerSettings().communityName(), communityBefore);

    QFile f(blocker);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file in the way keeps its content, so the attempts did not replace it to make room for
    // the folder.
    QCOMPARE(f.readAll(), QByteArray("not a folder"));

    // Loading from the blocked place gives the defaults.
    core::LoadSettings();
    QCOMPARE(readerSettings().display().FontName, QStringLiteral("Times New Roman"));
    // The real store was not touched by any of this.
    QVERIFY(!QFile::exists(settingsFile()));
}

// Another copy of the program wrote the file between this copy's start and its end: this copy's
// end writes only what it changed, bookmark by bookmark, and keeps the rest of the file.
void TestSettings::bookmarksOfTwoCopiesMerged_data()
{
    QTest::addColumn<QString>("loaded");    // the slots in the file when this copy started
    QTest::addColumn<QString>("other");     // the slots the other copy left in the file
    QTest::addColumn<QString>("mine");      // this copy's slots when it ends
    QTest::addColumn<QString>("expected");  // the slots in the file afterwards

    // Both copies started with no bookmarks and used slot 0. The one already in the file keeps its
    // place, and this copy's goes into the next free slot.
    QTest::newRow("both add") << "" << "A mark@1" << "B mark@2" << "A mark@1,B mark@2";
    // The same with a slot in use: both put a new bookmark into slot 1, so this copy's B moves on
    // to slot 2.
    QTest::newRow("both add to slots in use") << "X@5" << "X@5,A@1" << "X@5,B@2" << "X@5,A@1,B@2";
    // A bookmark that both added alike is stored once, not in two slots.
    QTest::newRow("both add the same") << "" << "A@1" << "A@1" << "A@1";
    // With nine bookmarks in the file there is no slot left for B@20; it is dropped rather than
    // written over one of them.
    QTest::newRow("no room for this copy's") << "" << "A1@1,A2@2,A3@3,A4@4,A5@5,A6@6,A7@7,A8@8,A9@9" << "B@20"
                                              << "A1@1,A2@2,A3@3,A4@4,A5@5,A6@6,A7@7,A8@8,A9@9";
    // The edit dialog packs the bookmarks it keeps and marks the slots it empties.
    QTest::newRow("this removes, other adds") << "X@5,Z@6" << "X@5,Z@6,A@1" << "Z@6,~,~,~,~,~,~,~,~"
                                               << "~,Z@6,A@1";
    // An emptied slot counts as free: the other copy left "~" in slot 1, and B@2 goes there. X@5
    // is still in this copy's table but does not return, because this copy did not change it and
    // the other removed it.
    QTest::newRow("other removes, this adds") << "X@5,Z@6" << "Z@6,~,~,~,~,~,~,~,~" << "X@5,Z@6,B@2"
                                               << "Z@6,B@2,~,~,~,~,~,~,~";
    // The number after '@' identifies the bookmark, so Y@5 is an edit of X@5 and replaces it where
    // it stands, not a removal and an addition.
    QTest::newRow("this edits, other adds") << "X@5" << "X@5,A@1" << "Y@5,~,~,~,~,~,~,~,~" << "Y@5,A@1";
    // Changes to different bookmarks both hold: the new text of 5 stays, and the slot of 6, which
    // this copy removed, becomes "~".
    QTest::newRow("other edits, this removes another") << "X@5,Z@6" << "Y@5,Z@6" << "X@5,~,~,~,~,~,~,~,~"
                                                        << "Y@5,~";
    // The other copy's words, written later than this copy loaded them, are what it removes
    // no longer.
    QTest::newRow("other edits what this removes") << "X@5,Z@6" << "Y@5,Z@6" << "Z@6,~,~,~,~,~,~,~,~"
                                                    << "Y@5,Z@6";
    // A removal the other copy has already made needs no second one, and its packed table stays as
    // it is.
    QTest::newRow("both remove the same") << "X@5,Z@6" << "Z@6,~,~,~,~,~,~,~,~" << "Z@6,~,~,~,~,~,~,~,~"
                                           << "Z@6,~,~,~,~,~,~,~,~";
    // This copy's table equals what it loaded, so it has nothing to write and the X@5 it still
    // holds does not undo the other's removal.
    QTest::newRow("this changed nothing") << "X@5" << "~,~,~,~,~,~,~,~,~" << "X@5" << "~,~,~,~,~,~,~,~,~";
    // Alone on the file, the copy's own table is stored as it is.
    QTest::newRow("no other copy") << "X@5,Z@6" << "X@5,Z@6" << "Z@6,~,~,~,~,~,~,~,~" << "Z@6,~,~,~,~,~,~,~,~";
}

void TestSettings::bookmarksOfTwoCopiesMerged()
{
    QFETCH(QString, loaded);
    QFETCH(QString, other);
    QFETCH(QString, mine);
    QFETCH(QString, expected);
    // The order matters: the load between the two writes gives this copy its starting point, and
    // the save has to compare three tables, the one loaded, the one now in the file and its own.
    otherCopyWritesSlots(loaded);
    core::LoadSettings();
    otherCopyWritesSlots(other);
    const auto table = slotTable(mine);
    // The test tables describe nine slots; starting from the loaded array leaves the last one as
    // it was.
    core::BookmarkSlots marks = readerSettings().bookmarkSlots();
    std::copy(table.begin(), table.begin() + 9, marks.begin());
    readerSettings().setBookmarkSlots(marks);
    QVERIFY(core::SaveSettings());
    QCOMPARE(storedSlotTable(), expected);
}

void TestSettings::otherSettingsOfTwoCopiesMerged()
{
    // ForeColor is missing here on purpose, so this copy loads its default and the other copy adds
    // the key later.
    writeRawFile("[Settings]\nFontSize=14\nParagraphsPerPage=3\nFontName=Arial\n");
    core::LoadSettings();
    // The other copy ends first, having changed the size, the colour and the font.
    writeStored(QStringLiteral("FontSize"), QStringLiteral("20"));
    writeStored(QStringLiteral("ForeColor"), QStringLiteral("255"));
    writeStored(QStringLiteral("FontName"), QStringLiteral("Verdana"));
    // This copy changed the sections per page and the font, and ends later.
    readerSettings().editDisplay([&](core::DisplaySettings& d) { d.ParagraphsPerPage = 7; });
    // The font is the one setting both copies change, from Arial to Verdana in the file and to
    // Georgia here.
    readerSettings().editDisplay([&](core::DisplaySettings& d) { d.FontName = QStringLiteral("Georgia"); });
    QVERIFY(core::SaveSettings());

    core::readerSettings().reset();
    core::LoadSettings();
    const DisplaySettings& s = readerSettings().display();
    // Size and colour were not changed by this copy, so the other's values stand. Writing
    // everything from memory would have put back 14 and the default white.
    QCOMPARE(s.FontSize, qint16(20));
    QCOMPARE(s.ForeColor, qint32(255));
    QCOMPARE(s.ParagraphsPerPage, qint16(7));
    // Both changed the font: the one that ended last is kept.
    QCOMPARE(s.FontName, QStringLiteral("Georgia"));
}

void TestSettings::communityNameWrittenAtOnceIsNotWrittenAgain()
{
    core::LoadSettings();
    readerSettings().setCommunityName(QStringLiteral("Hilltop "));
    // A successful write here also counts as the stored state, so the save at the end finds the
    // name unchanged and leaves it out.
    QVERIFY(core::SaveCommunityName(readerSettings().communityName()));
    // Another copy names another community later; this copy's end leaves that alone.
    writeStored(QStringLiteral("Communityname"), QStringLiteral("Riverside "));
    QVERIFY(core::SaveSettings());
    QCOMPARE(rawValue(QStringLiteral("Communityname")), QStringLiteral("Riverside "));
}

// The file is written by the program's own writer; QSettings reads back every key and value
// as it was, those this program never writes included.
void TestSettings::keysWrittenAsTheyWere()
{
    // The text gathers what the writer has to escape: blanks at both ends, quotes, a semicolon, an
    // equals sign, a backslash, a tab, a line break, and characters outside ASCII, one of them
    // beyond 16 bits.
    const QString special = QStringLiteral(" lead, \"quoted\"; = \\ back\ttab\nline \u00e9\u20ac\U0001F600 @at ");
    {
        QSettings raw(settingsFile(), QSettings::IniFormat);
        raw.setValue(QStringLiteral("Settings/Special"), special);
        raw.setValue(QStringLiteral("Settings/List"), QStringList{QStringLiteral("a"), QStringLiteral("b c")});
        // The length is given because the first byte is zero, which would otherwise end the text
        // at once.
        raw.setValue(QStringLiteral("Settings/Bytes"), QByteArray("\x00\x01\xff", 3));
        raw.setValue(QStringLiteral("Settings/Number"), 42);
        raw.setValue(QStringLiteral("Other Group/Sub/Key \u00e9"), QStringLiteral("deep"));
        // QSettings keeps keys without a group in a section called General, so a real group of
        // that name and the key "top" below must not run together.
        raw.setValue(QStringLiteral("General/g"), QStringLiteral("group named General"));
        raw.setValue(QStringLiteral("top"), QStringLiteral("no group"));
        raw.setValue(QStringLiteral("Settings/Empty"), QStringList());
        raw.sync();
        QCOMPARE(raw.status(), QSettings::NoError);
    }
    // Read from copies of the file: QSettings keeps in memory what it wrote itself.
    const auto parsed = [] {
        // Each call copies the file to a new path, so QSettings has to parse it afresh. The values
        // are returned in a map of their own and outlast the temporary folder.
        QTemporaryDir dir;
        const QString copy = dir.filePath(QStringLiteral("copy.ini"));
        QFile::copy(settingsFile(), copy);
        QSettings raw(copy, QSettings::IniFormat);
        QMap<QString, QVariant> values;
        for (const QString& key : raw.allKeys())
            values.insert(key, raw.value(key));
        return values;
    };
    const QMap<QString, QVariant> before = parsed();
    // Eight keys were set above. Without this count, a key lost before the first reading would be
    // missing from both maps and go unnoticed.
    QCOMPARE(before.size(), 8);
    // One changed key is enough to make the program's writer put out the file with the foreign
    // keys in it.
    writeStored(QStringLiteral("FontSize"), QStringLiteral("16"));
    QMap<QString, QVariant> after = parsed();
    // take() removes the new key from the map, so what is left must equal the first reading in
    // keys, values and types.
    QCOMPARE(after.take(QStringLiteral("Settings/FontSize")).toString(), QStringLiteral("16"));
    QCOMPARE(after, before);
    QCOMPARE(core::platform::iniFileText(before), core::platform::iniFileText(after));
}

// Each setter tells the part it changed, once, and nothing when the value is the one held; a load
// tells the parts the store changed.
void TestSettings::changeSignalsNameThePart()
{
    using Part = core::ReaderSettings::Part;
    core::ReaderSettings& settings = readerSettings();
    // The reset comes before the connection, so any signals it gives are not recorded.
    settings.reset();
    QList<Part> told;
    const QMetaObject::Connection connection =
        connect(&settings, &core::ReaderSettings::changed, this, [&told](Part part) { told.append(part); });
    // The slot writes to a local list, while the settings object lives on after this test; without
    // the disconnection, a later change could reach a list that is gone, also after an early
    // return from a failed check.
    const auto guard = qScopeGuard([connection] { QObject::disconnect(connection); });

    settings.editDisplay([](DisplaySettings& d) { d.FontSize = 17; });
    settings.editDisplay([](DisplaySettings& d) { d.FontSize = 17; });
    settings.setCommunityName(QStringLiteral("Riverside"));
    settings.setCommunityName(QStringLiteral("Riverside"));
    settings.setBookmarkSlot(3, core::BookmarkSlot{QStringLiteral("Of love"), QStringLiteral("42"),
                                                  QStringLiteral("7"), QStringLiteral("42")});
    // Setting the table to what it already holds counts as no change, just as the repeated font
    // size and community name do.
    settings.setBookmarkSlots(settings.bookmarkSlots());
    // Six calls give three signals, in the order of the calls that really changed something.
    QCOMPARE(told, (QList<Part>{Part::Display, Part::CommunityName, Part::BookmarkSlots}));
    QCOMPARE(settings.display().FontSize, qint16(17));
    QCOMPARE(settings.bookmarkSlot(3).BookMarkSection, QStringLiteral("42"));

    told.clear();
    settings.reset();
    // The three parts all differ from their initial state here, so the reset names each of them
    // once.
    QCOMPARE(told, (QList<Part>{Part::Display, Part::CommunityName, Part::BookmarkSlots}));
    QCOMPARE(settings.display(), DisplaySettings{});

    // No store: the load gives the defaults, which differ only in the community name.
    told.clear();
    core::LoadSettings();
    // The display settings and slots after a reset already equal the defaults of a load, so they
    // give no signal. The community name does, because the load puts in the default text.
    QCOMPARE(told, QList<Part>{Part::CommunityName});
}

VELATHRA_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
