/*
 * Follows the page changes of the main window, keeping the place to resume at and marking the
 * sections that count as read. Each pageComposed signal runs pageShown(), which gives the top ID
 * to m_resume and a page key to m_tracker. When the tracker reports the page just left as read,
 * sectionsOf() names its sections and pagesRead() marks them in the book. m_page describes the
 * page last given to the tracker, and finishReading() settles that one at the end, when no further
 * page will push it out.
 */
#include "gui/plan/plan_keeper.h"

#include "core/book_database.h"
#include "core/bookmarks/bookmark_slots.h"
#include "core/reader_settings.h"
#include "core/text.h"
#include "core/notice.h"
#include "core/reading/page_composition.h"
#include "gui/plan/frmReadingPlan.h"
#include "gui/platform/services.h"
#include "gui/reading/main_window.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

// The main window must have built its menus, mnuBack included, before the keeper is made.
PlanKeeper::PlanKeeper(frmMain& main)
    : QObject(&main), m_main(main), m_book(main.session())
{
    // View: right before Back and Forward, which it shares their separator with.
    mnuResume = new QAction(QStringLiteral("&Resume Reading"), main.mnuMain[2]);
    mnuResume->setObjectName(QStringLiteral("mnuResume"));
    mnuResume->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    mnuResume->setShortcutContext(Qt::WindowShortcut);
    main.mnuMain[2]->insertAction(main.mnuBack, mnuResume);
    connect(mnuResume, &QAction::triggered, this, [this] { resumeReading(); });

    // Tools: after "All &Notes...".
    mnuReadingPlan = main.mnuMain[3]->addAction(QStringLiteral("Reading &Plan..."));
    mnuReadingPlan->setObjectName(QStringLiteral("mnuReadingPlan"));
    connect(mnuReadingPlan, &QAction::triggered, this, [this] { showReadingPlan(); });

    connect(&main.session(), &core::ReadingSession::pageComposed, this, [this] { pageShown(); });
    main.installEventFilter(this);
    // The filter reports only later changes, so the present state is set by hand.
    m_tracker.setActive(main.isActiveWindow());
    // Must come before updateResumeItem(), which reads the loaded target.
    m_resume.load();
    updateResumeItem();
}

QString PlanKeeper::topId() const
{
    if (!m_main.hasRecords() || !m_main.records().hasCurrent())
        return {};
    try {
        return core::reading::fieldText(m_main.records().field(QStringLiteral("ID")));
    } catch (const std::exception&) {
        return {};
    }
}

void PlanKeeper::updateResumeItem()
{
    // The item is off without a kept place and also when the page already begins with it: with 120
    // kept, it is off while section 120 tops the page.
    const std::optional<qint64>& target = m_resume.target();
    mnuResume->setEnabled(target && core::bookmarks::jumpTarget(topId()) != target);
}

void PlanKeeper::pageShown()
{
    const QString top = topId();
    m_resume.topShown(top);
    updateResumeItem();
    // Nothing is read from the book for the page now: its sections are named only if it comes
    // to count as read.
    ShownPage page;
    if (m_main.hasRecords()) {
        const core::RecordSet& records = m_main.records();
        page = {records.currentRowId(), records.position(), core::readerSettings().display().ParagraphsPerPage,
                records.recordSource(), top};
    }
    // The page size is part of the key: row 120 with 5 paragraphs a page gives 120/5, and with 10
    // it gives 120/10, a different page to the tracker.
    const QString key = QStringLiteral("%1/%2").arg(page.rowid).arg(page.sections);
    const bool leftRead = !m_tracker.pageShown({key}).isEmpty();
    // The old page is copied before m_page is replaced, because its sections are the ones to mark.
    const ShownPage left = m_page;
    m_page = page;
    if (leftRead)
        pagesRead(sectionsOf(left));
}

QStringList PlanKeeper::sectionsOf(const ShownPage& page) const
{
    // The page before the first one shown still has the default row of -1 and names no sections.
    if (page.rowid < 0)
        return {};
    try {
        const core::RecordSet& records = m_main.records();
        if (records.recordSource() == page.source) {
            const std::vector<core::RecordSet::Opening> rows = records.openings(page.position, page.sections, 1);
            // The record set may have changed since the page was shown, so the row at the old
            // position must still be the page's own first row before its neighbours are trusted to
            // belong to it.
            if (!rows.empty() && rows.front().rowid == page.rowid) {
                QStringList ids;
                for (const core::RecordSet::Opening& row : rows)
                    ids << core::reading::fieldText(row.id);
                return ids;
            }
        }
    } catch (const std::exception&) {
    }
    // Also reached after an exception. The top ID was stored when the page was shown, so it needs
    // no record set now.
    return page.topId.isEmpty() ? QStringList() : QStringList{page.topId};
}

void PlanKeeper::pagesRead(const QStringList& ids)
{
    // Pages read count only for a book with a plan: a book never given one is never written.
    if (ids.isEmpty() || !m_book.storedSetup())
        return;
    QString error;
    if (!m_book.mark(ids, true, platform::services().today(), &error)) {
        // Told once a run: the reader moving on page after page would get a box at every page.
        if (!m_markFailureTold)
            platform::showMessage(&m_main,
                                  QStringLiteral("The sections you have read could not be marked in the book.") +
                                      core::kCrLf + core::kCrLf + error,
                                  core::kBookTitle, platform::Icon::Exclamation);
        m_markFailureTold = true;
        return;
    }
    // Turning pages does not activate a plan window left open alongside, so its ticks are brought
    // up to date here.
    if (auto* window = qobject_cast<frmReadingPlan*>(m_main.openWindow(QStringLiteral("frmReadingPlan"))))
        window->refresh();
}

void PlanKeeper::resumeReading()
{
    const std::optional<qint64>& target = m_resume.target();
    if (target)
        m_main.session().goToSection(*target);
    // Repeated here so that the item is right even if the jump composed no new page.
    updateResumeItem();
}

void PlanKeeper::jumpTo(const QString& id)
{
    if (const std::optional<qint64> target = core::bookmarks::jumpTarget(id))
        m_main.session().goToSection(*target);
}

void PlanKeeper::showReadingPlan()
{
    if (!m_main.hasRecords())
        return;
    if (auto* open = qobject_cast<frmReadingPlan*>(m_main.openWindow(QStringLiteral("frmReadingPlan"))))
        open->refresh();
    m_main.showWindow(QStringLiteral("frmReadingPlan"), [this] {
        // The window keeps a reference to m_book and a callback into this object, so the keeper
        // must outlive it. The callback raises the main window, where the page appears.
        return new frmReadingPlan(&m_main, m_book, [this](const QString& id) {
            jumpTo(id);
            m_main.bringToFront();
        });
    });
}

void PlanKeeper::finishReading()
{
    if (!m_tracker.finish().isEmpty())
        pagesRead(sectionsOf(m_page));
}

bool PlanKeeper::keepPlace(QString* error)
{
    return m_resume.keepNow(error);
}

bool PlanKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &m_main) {
        if (event->type() == QEvent::WindowActivate)
            m_tracker.setActive(true);
        else if (event->type() == QEvent::WindowDeactivate)
            m_tracker.setActive(false);
    }
    // The events are only observed: the base class returns false, so the main window still handles
    // them.
    return QObject::eventFilter(watched, event);
}
