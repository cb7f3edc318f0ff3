#pragma once
// The reading plan: the book's sections split, in reading order, into daily portions; which day
// a date is; the reader's progress against the plan; and the texts the plan window shows. Nothing
// here reads the book or shows anything.

#include <QDate>
#include <QString>
#include <optional>
#include <set>
#include <vector>

namespace core::plan {

inline constexpr int kMaxSectionsADay = 50;
inline constexpr int kMaxDays = 3650;

// One section of the book, in reading order: its ID as text (the key of its read mark; empty
// when it has none) and its printed page as shown.
struct PlanSection {
    QString id;
    QString page;
};

enum class PlanKind { SectionsADay, FinishInDays };

// What the reader set up: so many sections a day, or the whole book in so many days, from the
// first day on.
struct PlanSetup {
    PlanKind kind = PlanKind::SectionsADay;
    int count = 4;
    QDate firstDay;
    bool operator==(const PlanSetup&) const = default;
};

// The positions (0-based, in reading order) of a day's first and last section.
struct Portion {
    int first = 0;
    int last = 0;
    int size() const { return last - first + 1; }
    bool operator==(const Portion&) const = default;
};

// A number the reader typed into the set-up: a whole number without sign or fraction, blanks
// around it allowed. Nothing otherwise, or when it does not fit.
std::optional<int> parseCount(const QString& text);

// A day typed as year-month-day ("2027-01-31"), blanks around it allowed; an invalid date
// otherwise.
QDate parseDay(const QString& text);

// Why this set-up cannot make a plan of a book of that many sections, as the reader is told; empty
// when it can. A count out of its range, a plan of more than kMaxDays days, a book with fewer
// sections than days, a first day that is not a date or lies more than kMaxDays from today.
QString setupProblem(const PlanSetup& setup, int sections, const QDate& today);

// The daily portions. So many a day: each day takes that many, the last day the rest. So many
// days: the sections are shared as evenly as whole sections allow (no two days differ by more
// than one), the later days taking the larger shares, the last day ending with the last section.
// Empty for a set-up that setupProblem refuses.
std::vector<Portion> splitPortions(int sections, const PlanSetup& setup);

// The day of the plan that a date is, counted from 1 on the first day: 0 or less before it, more
// than the plan's days after its end.
int dayNumber(const PlanSetup& setup, const QDate& date);

// "Day 12 of 61: sections 45 to 48, pages 61 to 66"; sections are counted in reading order from
// 1, pages are those of the first and the last section ("page 7" when they are the same).
QString portionText(int day, const std::vector<Portion>& portions, const std::vector<PlanSection>& sections);

// Which sections are read, by position, from the read marks (IDs); a section without an ID is
// never read.
std::vector<bool> readPositions(const std::vector<PlanSection>& sections, const std::set<QString>& readIds);

struct Progress {
    int read = 0;        // sections read
    int total = 0;       // sections of the book
    int daysRead = 0;    // days whose every section is read
    int days = 0;        // days of the plan
    int today = 0;       // the day of the plan today is (see dayNumber)
    // Days before today with sections still unread, beyond what the days read make up; and days
    // read beyond today's. At most one of them is above 0.
    int behind = 0;
    int ahead = 0;
};
Progress progressOf(const std::vector<Portion>& portions, const std::vector<bool>& read, int today);

// "57 of 244 sections read".
QString progressText(const Progress& progress);
// "3 days behind the plan", "1 day ahead of the plan", "On schedule", the plan not begun or
// finished.
QString scheduleText(const Progress& progress, const PlanSetup& setup);

// The day the window shows as today's portion: today's, the first before the plan begins, the
// last after its end (1-based).
int shownDay(const Progress& progress);

}  // namespace core::plan
