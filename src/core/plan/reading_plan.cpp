/*
 * Pure calculations behind the reading plan, working on values passed in. setupProblem is the
 * gate: splitPortions calls it and returns nothing for a set-up it refuses, so the arithmetic
 * below can rely on a positive count. The portions then go with the read flags from readPositions
 * into progressOf, whose numbers feed the texts and shownDay. Positions count from 0, while days
 * and the section numbers shown to the reader count from 1.
 */
#include "core/plan/reading_plan.h"

#include <algorithm>

namespace core::plan {

namespace {

QString plural(int n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(n == 1 ? one : many);
}

}  // namespace

std::optional<int> parseCount(const QString& text)
{
    const QString t = text.trimmed();
    // Nine digits give at most 999999999, which fits an int, so toInt below cannot overflow.
    if (t.isEmpty() || t.size() > 9)
        return std::nullopt;
    for (const QChar c : t) {
        // Compared with the ASCII digits, because QChar::isDigit would also accept digits of other
        // scripts.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return t.toInt();
}

QDate parseDay(const QString& text)
{
    return QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
}

QString setupProblem(const PlanSetup& setup, int sections, const QDate& today)
{
    if (sections < 1)
        return QStringLiteral("The book has no sections to plan.");
    if (setup.kind == PlanKind::SectionsADay) {
        if (setup.count < 1 || setup.count > kMaxSectionsADay)
            return QStringLiteral("Please give a number of sections a day from 1 to %1.").arg(kMaxSectionsADay);
        // Division rounded up, safe from zero after the check above: 244 sections at 4 a day take
        // 61 days, 245 take 62.
        const int days = (sections + setup.count - 1) / setup.count;
        if (days > kMaxDays)
            return QStringLiteral("At %1 a day the book's %2 sections take %3 days, and a plan lasts at most %4 "
                                  "days: please give more sections a day.")
                .arg(setup.count)
                .arg(sections)
                .arg(days)
                .arg(kMaxDays);
    } else {
        if (setup.count < 1 || setup.count > kMaxDays)
            return QStringLiteral("Please give a number of days from 1 to %1.").arg(kMaxDays);
        // With more days than sections some day would get an empty portion.
        if (setup.count > sections)
            return QStringLiteral("The book has %1 sections, so it cannot be spread over more than %1 days.")
                .arg(sections);
    }
    if (!setup.firstDay.isValid())
        return QStringLiteral("Please give the first day of the plan as a date: year, month and day, such as 2027-01-31.");
    // An invalid today skips this test, which is how splitPortions checks a plan whatever its age.
    if (today.isValid() && std::abs(today.daysTo(setup.firstDay)) > kMaxDays)
        return QStringLiteral("Please give a first day within %1 days of today.").arg(kMaxDays);
    return {};
}

std::vector<Portion> splitPortions(int sections, const PlanSetup& setup)
{
    std::vector<Portion> portions;
    // Besides sparing callers the check, this keeps a count of 0 from looping forever or dividing
    // by zero below.
    if (!setupProblem(setup, sections, QDate()).isEmpty())
        return portions;
    // The last portion is cut at the end of the book: 10 sections at 4 a day give positions 0 to
    // 3, 4 to 7 and 8 to 9.
    if (setup.kind == PlanKind::SectionsADay) {
        for (int first = 0; first < sections; first += setup.count)
            portions.push_back({first, std::min(first + setup.count, sections) - 1});
    } else {
        // Day d ends where d/days of the book ends, rounded down: the shares differ by one at
        // most, and the larger ones come last.
        const qint64 days = setup.count;
        int first = 0;
        for (qint64 d = 1; d <= days; ++d) {
            // The product is 64-bit because d is. For 11 sections in 3 days the ends are 3, 7 and
            // 11, so the days get 3, 4 and 4 sections; on the last day d equals days and the end
            // is exactly the book's.
            const int end = int(d * sections / days);
            portions.push_back({first, end - 1});
            first = end;
        }
    }
    return portions;
}

int dayNumber(const PlanSetup& setup, const QDate& date)
{
    if (!setup.firstDay.isValid() || !date.isValid())
        return 0;
    // daysTo gives 0 on the first day itself, hence the 1 added. The clamp keeps far-off dates
    // within 14600 days either way, so the result fits an int.
    const qint64 n = setup.firstDay.daysTo(date) + 1;
    return int(std::clamp<qint64>(n, -kMaxDays * 4, kMaxDays * 4));
}

QString portionText(int day, const std::vector<Portion>& portions, const std::vector<PlanSection>& sections)
{
    if (day < 1 || day > int(portions.size()))
        return {};
    const Portion& p = portions[size_t(day - 1)];
    QString text = QStringLiteral("Day %1 of %2: ").arg(day).arg(portions.size());
    if (p.first == p.last)
        text += QStringLiteral("section %1").arg(p.first + 1);
    else
        text += QStringLiteral("sections %1 to %2").arg(p.first + 1).arg(p.last + 1);
    // Pages are left out when the portion reaches past the sections passed in, which would
    // otherwise be read out of bounds.
    if (p.last < int(sections.size())) {
        const QString& from = sections[size_t(p.first)].page;
        const QString& to = sections[size_t(p.last)].page;
        if (from == to)
            text += QStringLiteral(", page ") + from;
        else
            text += QStringLiteral(", pages ") + from + QStringLiteral(" to ") + to;
    }
    return text;
}

std::vector<bool> readPositions(const std::vector<PlanSection>& sections, const std::set<QString>& readIds)
{
    std::vector<bool> read(sections.size(), false);
    for (size_t i = 0; i < sections.size(); ++i)
        read[i] = !sections[i].id.isEmpty() && readIds.count(sections[i].id) > 0;
    return read;
}

Progress progressOf(const std::vector<Portion>& portions, const std::vector<bool>& read, int today)
{
    Progress p;
    p.total = int(read.size());
    p.read = int(std::count(read.begin(), read.end(), true));
    p.days = int(portions.size());
    p.today = today;
    for (const Portion& portion : portions) {
        // A portion that ends beyond the flags counts as unread, and the loop over it is not
        // entered.
        bool whole = portion.last < int(read.size());
        for (int i = portion.first; whole && i <= portion.last; ++i)
            whole = read[size_t(i)];
        p.daysRead += whole ? 1 : 0;
    }
    // Today's portion may still be read today: only the days before it can be behind.
    const int due = std::clamp(today - 1, 0, p.days);
    // Whole days are only counted, not matched to dates, so a later day read early makes up for a
    // missed one. On day 5, 3 days read are 1 behind, 4 or 5 are on schedule, and 6 are 1 ahead.
    const int upToToday = std::clamp(today, 0, p.days);
    p.behind = std::max(0, due - p.daysRead);
    p.ahead = std::max(0, p.daysRead - upToToday);
    return p;
}

QString progressText(const Progress& progress)
{
    return QStringLiteral("%1 of %2 sections read").arg(progress.read).arg(progress.total);
}

QString scheduleText(const Progress& progress, const PlanSetup& setup)
{
    // Without the first condition a plan of no days would count as finished, 0 being equal to 0.
    if (progress.days > 0 && progress.daysRead == progress.days)
        return QStringLiteral("The plan is finished: every day's portion is read");
    QString text;
    if (progress.behind > 0)
        text = plural(progress.behind, "day", "days") + QStringLiteral(" behind the plan");
    else if (progress.ahead > 0)
        text = plural(progress.ahead, "day", "days") + QStringLiteral(" ahead of the plan");
    else
        text = QStringLiteral("On schedule");
    // The note in brackets is added to whichever text was chosen above, so a plan past its end can
    // still say how far behind the reader is.
    if (progress.today < 1)
        text += QStringLiteral(" (the plan begins on ") + setup.firstDay.toString(Qt::ISODate) + QLatin1Char(')');
    else if (progress.today > progress.days)
        text += QStringLiteral(" (the plan's last day was ") +
                setup.firstDay.addDays(progress.days - 1).toString(Qt::ISODate) + QLatin1Char(')');
    return text;
}

int shownDay(const Progress& progress)
{
    // The inner max keeps the upper bound from falling below 1, which std::clamp does not allow;
    // with no portions the result is day 1.
    return std::clamp(progress.today, 1, std::max(1, progress.days));
}

}  // namespace core::plan
