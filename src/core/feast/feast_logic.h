#pragma once
// What the Feast wizard composes, kept apart from its windows: the Feast list entries, the
// coming Feast for a day, the entries of the selection list, the writings and the file that
// holds them, and the search that finds the sections on a theme.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace core::feast {

// The line that follows every writing in the saved file, for the reader's word processor.
inline const QString kPageBreakMarker = QStringLiteral(
    "---------INSERT PAGE BEARK HERE (HIGHLIGHT THIS LINE AND PRESS CTRL+ENTER)---------");

// Entry i (1..19) of the Feast list: the Feast's name, a blank and its start date in
// parentheses, e.g. "Splendor (March 21)".
QString feastEntry(int i);
// The nineteen entries in table order.
QStringList feastEntries();

// The start date of Feast i (1..19) in the given year; null for a date text that cannot be read.
QDate feastStartDate(int i, int year);

// The Feast to preselect on this day (1..19): the last entry whose start date in the day's year
// lies 0 to 18 days ahead; Loftiness (19) when none does.
int comingFeast(const QDate& today);

// The record source of the search: every section whose body contains the theme anywhere.
QString searchSource(const QString& theme);

// The question asked when fewer sections were found than writings were requested.
QString fewerFoundQuestion(int found, int requested);

// One entry of the selection list: "Page: ", the page, four blanks, the first 70 characters of
// the body, "...". A null field contributes nothing.
QString listEntry(const QVariant& page, const QVariant& body);

// One composed writing: the header naming the community and the Feast, the section's number
// and text, and the citation of book and page.
QString composeWriting(const QString& communityName, const QString& feastName, const QVariant& roman,
                       const QVariant& body, const QVariant& page);

// The file that writing k (from 1) is printed into when the printer prints into a file:
// the chosen file for the first, then "-2", "-3" ... before the extension.
QString printFileName(const QString& chosen, int k);

// The saved file's text: every writing followed by its marker block.
QString fileContent(const QStringList& writings);

}  // namespace core::feast
