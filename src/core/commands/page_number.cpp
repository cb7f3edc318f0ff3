/*
 * Turns the text typed as a page into a checked page number, and such a number into a criterion.
 * leadingNumber gives 0 for a text without a number, which pageFromText then refuses as below page
 * 1.
 */
#include "core/commands/page_number.h"

#include "core/book_database.h"

#include <cmath>

namespace core::commands {

double leadingNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    // isDigit also accepts the digits of other scripts; the test below 128 keeps to 0 to 9.
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    // A lone sign or point ends here, while "5." and ".5" each have a digit and go on.
    if (digits == 0)
        return 0;
    qsizetype end = i;
    // An exponent counts only when digits follow it; "12e" reads as 12.
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        if (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) {
            while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128)
                ++j;
            end = j;
        }
    }
    bool ok = false;
    // A number too large for a double, such as "1e999", fails to convert and counts as 0.
    const double value = text.mid(start, end - start).toDouble(&ok);
    return ok ? value : 0;
}

std::optional<int> pageFromText(const QString& text)
{
    const double value = leadingNumber(text);
    // Tested before the fraction is cut, so 0.9 and 320.5 are both refused.
    if (!(value >= 1) || value > core::kPageCount)
        return std::nullopt;
    return int(std::trunc(value));
}

QString pageCriterion(int page)
{
    // The number is one the program has computed and checked; typed text never reaches here.
    return QStringLiteral("page = ") + QString::number(page);
}

}  // namespace core::commands
