#include "gui/plan/plan_keeper.h"

#include "core/book_database.h"
#include "core/bookmarks/bookmark_slots.h"
#include "core/globals.h"
#include "core/reading/page_composition.h"
#include "gui/plan/frmReadingPlan.h"
#include "gui/platform/services.h"
#include "gui/reading/main_window.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

PlanKeeper::PlanKeeper(frmMain& main)
    : QObject(&main), m_main(main), m_resume(this), m_book(main.session())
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

    connect(&main.session(), &app::ReadingSession::pageComposed, this, [this] { pageShown(); });
    main.installEventFilter(this);
    m_tracker.setActive(main.isActiveWindow());
    m_resume.load();
    updateResumeItem();
}

QString PlanKeeper::topId() const
{
    if (!m_main.hasRecords() || !m_main.records().hasCurrent())
        return {};
    try {
        return reading::fieldText(m_main.records().field(QStringLiteral("ID")));
    } catch (const std::exception&) {
        return {};
    }
}

void PlanKeeper::updateResumeItem()
{
    const std::optional<qint64>& target = m_resume.target();
    mnuResume->setEnabled(target && bookmarks::jumpTarget(topId()) != target);
}

void PlanKeeper::pageShown()
{
    const QString top = topId();
    m_resume.topShown(top);
    updateResumeItem();
    // The sections of the page, as it was composed: from the top on, as many as a page holds.
    QStringList ids;
    try {
        app::RecordSet& records = m_main.records();
        for (const app::RecordSet::Opening& row :
             records.openings(records.position(), app::globals().CurrentSettings.ParagraphsPerPage, 1))
            ids << reading::fieldText(row.id);
    } catch (const std::exception&) {
        ids = QStringList{top};
    }
    pagesRead(m_tracker.pageShown(ids));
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
                                      app::kCrLf + app::kCrLf + error,
                                  app::kBookTitle, platform::Icon::Exclamation);
        m_markFailureTold = true;
        return;
    }
    if (auto* window = qobject_cast<frmReadingPlan*>(m_main.openWindow(QStringLiteral("frmReadingPlan"))))
        window->refresh();
}

void PlanKeeper::resumeReading()
{
    const std::optional<qint64>& target = m_resume.target();
    if (target)
        m_main.session().goToSection(*target);
    updateResumeItem();
}

void PlanKeeper::jumpTo(const QString& id)
{
    if (const std::optional<qint64> target = bookmarks::jumpTarget(id))
        m_main.session().goToSection(*target);
}

void PlanKeeper::showReadingPlan()
{
    if (!m_main.hasRecords())
        return;
    if (auto* open = qobject_cast<frmReadingPlan*>(m_main.openWindow(QStringLiteral("frmReadingPlan"))))
        open->refresh();
    m_main.showWindow(QStringLiteral("frmReadingPlan"), [this] {
        return new frmReadingPlan(&m_main, m_book, [this](const QString& id) {
            jumpTo(id);
            m_main.bringToFront();
        });
    });
}

void PlanKeeper::finishReading()
{
    pagesRead(m_tracker.finish());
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
    return QObject::eventFilter(watched, event);
}
