#pragma once
// The reading plan and the read marks as the book file keeps them, in a table of the program's
// own, tblReadingPlan (item TEXT PRIMARY KEY, value TEXT), beside tblMain, which is never touched:
//
//   Kind       "SectionsADay" or "FinishInDays"
//   Count      the sections a day or the days, as decimal digits
//   FirstDay   the plan's first day, yyyy-MM-dd
//   Read:<ID>  one row for each section read (its ID as the book gives it); the value is the day
//              it was marked
//
// The table is made at the first write; a book without it reads as a book without a plan. Every
// write is one transaction committed as durably as a note. A plan is written whole, so of two
// copies of the program the one that sets its plan last wins; a read mark is a row of its own,
// so the marks of both copies are kept. Whatever of the table cannot be read (other columns, junk
// values, marks of IDs the book does not have) is passed over, and never stops the book from
// opening. Nothing is written into a book that was refused, is read only or is the installed
// book that every reader shares.

#include "core/plan/reading_plan.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace core {
class ReadingSession;
}

namespace core::plan {

inline const QString kPlanTable = QStringLiteral("tblReadingPlan");

// What the book holds of a plan, read afresh.
struct PlanState {
    std::vector<PlanSection> sections;  // the book's sections in reading order
    std::optional<PlanSetup> setup;     // none without a readable plan
    std::set<QString> readIds;          // marks of sections the book has
    std::vector<Portion> portions;      // of the setup; empty without one
};

class PlanBook {
public:
    explicit PlanBook(core::ReadingSession& session) : m_session(session) {}

    // The sections, the plan and the marks; an unreadable part is left empty.
    PlanState load() const;
    // The plan alone, without the sections (cheap: three rows).
    std::optional<PlanSetup> storedSetup() const;

    // Why nothing may be written into this book, as the reader is told; empty when it may.
    // Runs the check of the whole file first, if it has not run yet.
    QString writeRefusal();
    // Keeps the plan, replacing any earlier one. False with the reason.
    bool setPlan(const PlanSetup& setup, QString* error);
    // Marks the sections with these IDs read (on the day given) or unread. False with the reason.
    bool mark(const QStringList& ids, bool read, const QDate& day, QString* error);

private:
    // The writes, into the plan table (made first when the book has none), as one transaction,
    // unless the book must not be written. False with the reason.
    bool write(const std::function<bool(QString* why)>& writes, QString* error);

    core::ReadingSession& m_session;
};

}  // namespace core::plan
