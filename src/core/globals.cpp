/*
 * Holds the single Globals object that callers share by reference, fills its Feast and section
 * tables, and trims blanks from text.
 */
#include "core/globals.h"

namespace core {

namespace {
Globals g_globals;
}

Globals& globals()
{
    return g_globals;
}

void resetGlobals()
{
    // Assigning in place keeps references from globals() valid, but the tables lose what
    // InitGlobals put there, so it has to run again before they are used.
    g_globals = Globals{};
}

QStringView trimBlanks(QStringView text)
{
    // Only the blank character is removed; tabs and line breaks stay, unlike with
    // QString::trimmed().
    while (!text.isEmpty() && text.front() == QLatin1Char(' '))
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

QString trimBlanks(const QString& text)
{
    const QStringView kept = trimBlanks(QStringView(text));
    // The view points into text, so the pointer difference is the start offset: "  ab " gives
    // offset 2 and size 2.
    return text.mid(kept.data() - text.constData(), kept.size());
}

void InitGlobals()
{
    Globals& g = globals();

    static const char* const names[kFeastCount] = {
        "Splendor", "Glory", "Beauty", "Grandeur", "Light", "Mercy", "Words",
        "Perfection", "Names", "Might", "Will", "Knowledge", "Power", "Speech",
        "Questions", "Honour", "Sovereignty", "Dominion", "Loftiness"};
    static const char* const dates[kFeastCount] = {
        "March 21", "April 9", "April 28", "May 17", "June 5", "June 24", "July 13",
        "August 1", "August 20", "September 8", "September 27", "October 16", "November 4",
        "November 23", "December 12", "December 31", "January 19", "February 7", "March 2"};
    // The global arrays count from 1 and the local lists from 0, so names[0] goes to slot 1 and
    // slot 0 is left untouched.
    for (int i = 1; i <= kFeastCount; ++i) {
        g.FeastMonthNames[i] = QString::fromLatin1(names[i - 1]);
        g.FeastMonthDates[i] = QString::fromLatin1(dates[i - 1]);
    }
    for (int i = 1; i <= kSectionCount; ++i)
        g.SectionNumbers[i] = QString::number(i);
}

}  // namespace core
