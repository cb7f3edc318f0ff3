/*
 * Turns Feast numbers, dates, search themes and section fields into the texts and dates the wizard
 * needs. Names and start dates sit in two parallel tables, reached by a Feast number that counts
 * from 1; comingFeast walks them through feastStartDate, which reads the English date text with
 * monthNumber. The functions keep no state between calls and write nothing to disk: printFileName
 * and fileContent only return strings for the caller to use.
 */
#include "core/feast/feast_logic.h"

#include "core/criteria.h"
#include "core/text.h"
#include "core/notice.h"
#include "core/book_database.h"

#include <QDir>
#include <QFileInfo>

namespace core::feast {

namespace {
const QString& crlf = core::kCrLf;

// The Feast month table: each Feast's name and start date.
constexpr int kFeastCount = 19;
// Names and dates are paired by position, so an entry moved in one table must move in the other.
// InitGlobals fills its arrays from the same two lists; a change made only here would let them
// disagree.
const char* const kFeastMonthNames[kFeastCount] = {
    "Splendor", "Glory", "Beauty", "Grandeur", "Light", "Mercy", "Words",
    "Perfection", "Names", "Might", "Will", "Knowledge", "Power", "Speech",
    "Questions", "Honour", "Sovereignty", "Dominion", "Loftiness"};
const char* const kFeastMonthDates[kFeastCount] = {
    "March 21", "April 9", "April 28", "May 17", "June 5", "June 24", "July 13",
    "August 1", "August 20", "September 8", "September 27", "October 16", "November 4",
    "November 23", "December 12", "December 31", "January 19", "February 7", "March 2"};

// The table's dates are English; they are read with a fixed list rather than the locale's.
int monthNumber(const QString& name)
{
    static const char* const months[12] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};
    for (int m = 0; m < 12; ++m) {
        if (name.compare(QLatin1String(months[m]), Qt::CaseInsensitive) == 0)
            return m + 1;
    }
    return 0;
}

// A null field contributes nothing; a number is written as its plain digits.
QString fieldText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    return value.toString();
}
}  // namespace

QString feastEntry(int i)
{
    // The index goes straight into the tables, so the caller must keep i within 1..19.
    return QString::fromLatin1(kFeastMonthNames[i - 1]) + QStringLiteral(" (")
           + QString::fromLatin1(kFeastMonthDates[i - 1]) + QLatin1Char(')');
}

QStringList feastEntries()
{
    QStringList entries;
    for (int i = 1; i <= kFeastCount; ++i)
        entries << feastEntry(i);
    return entries;
}

QDate feastStartDate(int i, int year)
{
    const QStringList parts = QString::fromLatin1(kFeastMonthDates[i - 1]).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return QDate();
    bool ok = false;
    const int day = parts.at(1).toInt(&ok);
    const int month = monthNumber(parts.at(0));
    if (!ok || month == 0)
        return QDate();
    return QDate(year, month, day);
}

int comingFeast(const QDate& today)
{
    // The default also serves days with no start near enough: on February 8 of a common year March
    // 2 is 22 days ahead, no entry qualifies and 19 stands.
    int chosen = kFeastCount;
    for (int i = 1; i <= kFeastCount; ++i) {
        const QDate start = feastStartDate(i, today.year());
        if (!start.isValid())
            continue;
        // Every date is taken in this year, so a Feast early next year is not "coming" in
        // December; the table order lets a later qualifying entry win.
        const qint64 d = today.daysTo(start);
        // On March 3 the start on March 21 is 18 days ahead, which gives 1; on March 2 it is 19
        // days ahead and fails, while entry 19 qualifies at 0 days.
        if (d >= 0 && d <= 18)
            chosen = i;
    }
    return chosen;
}

QString searchSource(const QString& theme)
{
    // The theme travels as a literal of the dialect, which the translator binds as a value.
    return QStringLiteral("SELECT * FROM ") + core::kWholeBook + QStringLiteral(" WHERE ") +
           core::containsCriterion(QStringLiteral("body"), theme);
}

QString fewerFoundQuestion(int found, int requested)
{
    return QStringLiteral("Only") + QLatin1Char(' ') + QString::number(found) +
           QStringLiteral(" Writtings were found, while you requested ") + QLatin1Char(' ') +
           QString::number(requested) + crlf + crlf + QStringLiteral("Continue on?");
}

QString listEntry(const QVariant& page, const QVariant& body)
{
    // The body is trimmed before the cut, so leading blanks do not use up the 70 characters. The
    // dots follow even a shorter body.
    return QStringLiteral("Page: ") + fieldText(page).trimmed() + QStringLiteral("    ") +
           fieldText(body).trimmed().left(70) + QStringLiteral("...");
}

QString composeWriting(const QString& communityName, const QString& feastName, const QVariant& roman,
                       const QVariant& body, const QVariant& page)
{
    return communityName + QStringLiteral("  -  The Feast of ") + feastName + crlf + crlf +
           fieldText(roman).trimmed() + QStringLiteral("  ") + fieldText(body) + crlf + crlf + core::kBookTitle +
           QStringLiteral(" p.") + fieldText(page);
}

QString printFileName(const QString& chosen, int k)
{
    if (k <= 1)
        return chosen;
    const QFileInfo info(chosen);
    const QString suffix = info.suffix();
    // Only the last extension is split off: with k = 2, "a.b.txt" becomes "a.b-2.txt", and "a"
    // becomes "a-2".
    const QString stem = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    QString name = stem + QLatin1Char('-') + QString::number(k);
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    // QFileInfo gives "." as the path of a bare file name too. Such a name stays bare, where
    // filePath would put "./" in front of it.
    return info.path() == QLatin1String(".") && !chosen.startsWith(QLatin1String("./")) ? name
                                                                                       : info.dir().filePath(name);
}

QString fileContent(const QStringList& writings)
{
    QString text;
    for (const QString& w : writings)
        text += w + crlf + crlf + kPageBreakMarker + crlf + crlf;
    return text;
}

}  // namespace core::feast
