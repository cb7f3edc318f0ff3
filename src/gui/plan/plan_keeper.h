#pragma once
// What the reading window does for the reader's place and the reading plan: View > "&Resume
// Reading" (Ctrl+R, before Back and Forward) and Tools > "Reading &Plan..." (after "All
// &Notes..."); the place kept as the reader moves and at the end; and the pages read counted, as
// core/plan/read_tracker.h says, into the book's read marks while the book has a plan.

#include "core/plan/plan_book.h"
#include "core/plan/read_tracker.h"
#include "core/reading/resume_place.h"

#include <QObject>

class QAction;
class frmMain;

class PlanKeeper : public QObject {
    Q_OBJECT
public:
    explicit PlanKeeper(frmMain& main);

    // Shows the page that begins with the place the last run kept, through the reading session
    // (an entry of Back; during a query, a place outside it finds nothing, as a bookmark does).
    void resumeReading();
    // Opens the plan window, or brings it to the front read afresh.
    void showReadingPlan();
    // The page that begins with the section of this ID (as the book gives it).
    void jumpTo(const QString& id);
    // The program ends: the page shown may count as read.
    void finishReading();
    // The program ends: the place is kept. False when it could not be written (error says why).
    bool keepPlace(QString* error);

    core::ResumePlace& resume() { return m_resume; }
    core::plan::ReadTracker& tracker() { return m_tracker; }
    core::plan::PlanBook& book() { return m_book; }

    QAction* mnuResume = nullptr;
    QAction* mnuReadingPlan = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The page on the screen, as much as is needed to name its sections once it counts as read.
    struct ShownPage {
        qint64 rowid = -1;
        int position = -1;
        int sections = 0;
        QString source;  // the record source it was shown from
        QString topId;
    };
    // The IDs of the page's sections: read from the record set when it still holds the page's
    // rows where they were, the top section alone otherwise.
    QStringList sectionsOf(const ShownPage& page) const;
    void pageShown();
    void pagesRead(const QStringList& ids);
    void updateResumeItem();
    QString topId() const;

    frmMain& m_main;
    core::ResumePlace m_resume;
    core::plan::ReadTracker m_tracker;
    core::plan::PlanBook m_book;
    ShownPage m_page;
    bool m_markFailureTold = false;
};
