/*
 * Shows the reading plan with its read marks and writes the reader's changes back to the book.
 * refresh() loads m_state from m_book, and fill() derives m_read, m_today, the labels and the day
 * list from it. setPlan() and markDay() write to the book and then refresh, so the window shows
 * stored data and not its own guess. Days are 1-based, while list rows and m_state.portions are
 * 0-based, hence the + 1 and - 1 at each crossing. m_filling makes dayTicked() ignore item changes
 * while the list is being rebuilt.
 */
#include "gui/plan/frmReadingPlan.h"

#include "core/text.h"
#include "core/notice.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/services.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"

#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Names a control and hands it back with its own type, so that creating, naming and assigning it
// fit in one expression.
template <class T>
T* named(T* control, const char* name)
{
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

QPushButton* button(QWidget* parent, const QString& caption, const char* name)
{
    auto* b = named(new QPushButton(caption, parent), name);
    b->setAutoDefault(false);
    return b;
}

}  // namespace

// The book is held by reference and must outlive the window.
frmReadingPlan::frmReadingPlan(QWidget* parent, core::plan::PlanBook& book, std::function<void(const QString&)> jump)
    : QWidget(parent, Qt::Window), m_book(book), m_jump(std::move(jump))
{
    setObjectName(QStringLiteral("frmReadingPlan"));
    setWindowTitle(QStringLiteral("Reading Plan"));
    platform::useDialogFont(this);
    resize(platform::twipsToPixels(7800), platform::twipsToPixels(6600));

    famSetup = named(new QGroupBox(QStringLiteral("Set up"), this), "famSetup");
    optSectionsADay = named(new QRadioButton(QStringLiteral("Sections a &day"), famSetup), "optSectionsADay");
    txtSectionsADay = named(new QLineEdit(famSetup), "txtSectionsADay");
    txtSectionsADay->setAccessibleName(QStringLiteral("Sections a day"));
    optFinishInDays = named(new QRadioButton(QStringLiteral("&Finish in days"), famSetup), "optFinishInDays");
    txtFinishInDays = named(new QLineEdit(famSetup), "txtFinishInDays");
    txtFinishInDays->setAccessibleName(QStringLiteral("Finish in days"));
    lblFirstDay = named(new QLabel(QStringLiteral("First da&y:"), famSetup), "lblFirstDay");
    txtFirstDay = named(new QLineEdit(famSetup), "txtFirstDay");
    txtFirstDay->setAccessibleName(QStringLiteral("First day"));
    lblFirstDay->setBuddy(txtFirstDay);
    cmdSetPlan = button(famSetup, QStringLiteral("&Set Plan"), "cmdSetPlan");
    auto* setup = new QGridLayout(famSetup);
    setup->addWidget(optSectionsADay, 0, 0);
    setup->addWidget(txtSectionsADay, 0, 1);
    setup->addWidget(optFinishInDays, 1, 0);
    setup->addWidget(txtFinishInDays, 1, 1);
    setup->addWidget(lblFirstDay, 2, 0);
    setup->addWidget(txtFirstDay, 2, 1);
    setup->addWidget(cmdSetPlan, 2, 2);

    lblToday = named(new QLabel(this), "lblToday");
    lblToday->setWordWrap(true);
    cmdReadToday = button(this, QStringLiteral("&Read Today's Portion"), "cmdReadToday");
    cmdMarkRead = button(this, QStringLiteral("&Mark as Read"), "cmdMarkRead");
    lblProgress = named(new QLabel(this), "lblProgress");
    lblSchedule = named(new QLabel(this), "lblSchedule");
    lblDays = named(new QLabel(QStringLiteral("Days of the plan:"), this), "lblDays");
    lstDays = named(new QListWidget(this), "lstDays");
    lstDays->setAccessibleName(QStringLiteral("Days of the plan"));
    // Lets the view measure one row for all of them, which keeps a plan of many days quick to lay
    // out.
    lstDays->setUniformItemSizes(true);
    lblDays->setBuddy(lstDays);
    // The list gets its key presses before the window does, so Enter on a day has to be caught by
    // a filter and not in keyPressEvent().
    lstDays->installEventFilter(this);
    cmdClose = button(this, QStringLiteral("&Close"), "cmdClose");

    auto* todayButtons = new QHBoxLayout;
    todayButtons->addWidget(cmdReadToday);
    todayButtons->addWidget(cmdMarkRead);
    todayButtons->addStretch();
    auto* closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(famSetup);
    layout->addWidget(lblToday);
    layout->addLayout(todayButtons);
    layout->addWidget(lblProgress);
    layout->addWidget(lblSchedule);
    layout->addWidget(lblDays);
    layout->addWidget(lstDays, 1);
    layout->addLayout(closeRow);
    platform::setTabChain({optSectionsADay, txtSectionsADay, optFinishInDays, txtFinishInDays, txtFirstDay,
                           cmdSetPlan, cmdReadToday, cmdMarkRead, lstDays, cmdClose});
    platform::tabToSelectedOption({optSectionsADay, optFinishInDays});

    // Only the box beside the chosen option can be typed in. The two options exclude each other,
    // so once one is chosen every switch toggles optSectionsADay, and its signal alone is enough.
    auto choose = [this] {
        txtSectionsADay->setEnabled(optSectionsADay->isChecked());
        txtFinishInDays->setEnabled(optFinishInDays->isChecked());
    };
    connect(optSectionsADay, &QRadioButton::toggled, this, choose);
    connect(cmdSetPlan, &QPushButton::clicked, this, [this] { setPlan(); });
    // m_today is read at the moment of the click, so the button follows each refresh.
    connect(cmdReadToday, &QPushButton::clicked, this, [this] { showDay(m_today); });
    connect(cmdMarkRead, &QPushButton::clicked, this, [this] { markDay(m_today, true); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    connect(lstDays, &QListWidget::itemChanged, this, &frmReadingPlan::dayTicked);
    connect(lstDays, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        showDay(lstDays->row(item) + 1);
    });

    // Needs every control above, since fill() writes to them, and must come before the set-up is
    // shown, since m_state.setup is empty until the book has been loaded.
    refresh();
    // The set-up shows the plan kept, or the usual four a day from today.
    const core::plan::PlanSetup shown = m_state.setup.value_or(core::plan::PlanSetup{core::plan::PlanKind::SectionsADay, 4,
                                                                         platform::services().today()});
    // Picks the option and the box that belongs to it. A plan to finish in 90 days checks
    // optFinishInDays and puts 90 in txtFinishInDays, and txtSectionsADay stays blank.
    const bool aDay = shown.kind == core::plan::PlanKind::SectionsADay;
    (aDay ? optSectionsADay : optFinishInDays)->setChecked(true);
    (aDay ? txtSectionsADay : txtFinishInDays)->setText(QString::number(shown.count));
    txtFirstDay->setText(shown.firstDay.toString(Qt::ISODate));
    // Called by hand because a plan of the finish-in-days kind leaves optSectionsADay unchecked as
    // it was, so no toggled signal has set the boxes.
    choose();
}

void frmReadingPlan::tell(const QString& text)
{
    platform::showMessage(this, text, core::kBookTitle, platform::Icon::Exclamation);
}

// Leaves the set-up boxes alone, so a number half typed survives a switch to another window and
// back.
void frmReadingPlan::refresh()
{
    m_state = m_book.load();
    fill();
}

void frmReadingPlan::fill()
{
    // One flag for each section, at the same index as in m_state.sections; the portions' first and
    // last are indexes into both.
    m_read = core::plan::readPositions(m_state.sections, m_state.readIds);
    const bool planned = m_state.setup.has_value();
    // The day number is worked out from the current date at every fill, so a window left open past
    // midnight moves on at its next refresh.
    const core::plan::Progress progress = core::plan::progressOf(
        m_state.portions, m_read, planned ? core::plan::dayNumber(*m_state.setup, platform::services().today()) : 0);
    // Day 0 stands for no plan, and showDay() and markDay() both turn it away.
    m_today = planned ? core::plan::shownDay(progress) : 0;
    lblToday->setText(planned ? core::plan::portionText(m_today, m_state.portions, m_state.sections)
                              : QStringLiteral("No reading plan is set for this book yet."));
    lblProgress->setText(core::plan::progressText(progress));
    lblSchedule->setText(planned ? core::plan::scheduleText(progress, *m_state.setup) : QString());
    cmdReadToday->setEnabled(planned);
    cmdMarkRead->setEnabled(planned);

    m_filling = true;
    // Taken before clear(), which loses the current row.
    const int current = lstDays->currentRow();
    lstDays->clear();
    for (int day = 1; day <= int(m_state.portions.size()); ++day) {
        const core::plan::Portion& p = m_state.portions[size_t(day - 1)];
        int read = 0;
        for (int i = p.first; i <= p.last; ++i)
            read += m_read[size_t(i)] ? 1 : 0;
        // Day 1 falls on the first day itself: with a first day of 2024-03-01, day 3 is
        // 2024-03-03. A set-up must be present whenever there are portions, as it is read here
        // without a check.
        const QDate date = m_state.setup->firstDay.addDays(day - 1);
        auto* item = new QListWidgetItem(core::plan::portionText(day, m_state.portions, m_state.sections) +
                                         QStringLiteral(" (") + date.toString(Qt::ISODate) + QLatin1Char(')'));
        // Without a tristate flag a click only switches between checked and unchecked. A partly
        // read day therefore becomes checked, which marks the whole day read.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // For a day of four sections, none read gives an empty box, one to three a partial tick
        // and four a full tick.
        item->setCheckState(read == p.size() ? Qt::Checked : read > 0 ? Qt::PartiallyChecked : Qt::Unchecked);
        lstDays->addItem(item);
    }
    // The reader's row is kept if it still exists, otherwise today's is chosen. On the first fill
    // current is -1, so with today at day 3 row 2 is selected.
    if (lstDays->count() > 0)
        lstDays->setCurrentRow(current >= 0 && current < lstDays->count() ? current : m_today - 1);
    m_filling = false;
}

void frmReadingPlan::setPlan()
{
    core::plan::PlanSetup setup;
    setup.kind = optSectionsADay->isChecked() ? core::plan::PlanKind::SectionsADay : core::plan::PlanKind::FinishInDays;
    QLineEdit* box = setup.kind == core::plan::PlanKind::SectionsADay ? txtSectionsADay : txtFinishInDays;
    // Text that is not a number becomes 0 and is left to setupProblem(), so all refusals come from
    // one place.
    setup.count = core::plan::parseCount(box->text()).value_or(0);
    setup.firstDay = core::plan::parseDay(txtFirstDay->text());
    const int sections = int(m_state.sections.size());
    const QDate today = platform::services().today();
    const QString problem = core::plan::setupProblem(setup, sections, today);
    if (!problem.isEmpty()) {
        tell(problem);
        // The box at fault takes the focus: the first day's when the number would do from today,
        // the number's otherwise.
        core::plan::PlanSetup withToday = setup;
        // Trying the same number with today's date separates the two causes: if the problem goes
        // away, the date was at fault.
        withToday.firstDay = today;
        if (core::plan::setupProblem(withToday, sections, today).isEmpty())
            box = txtFirstDay;
        box->setFocus();
        box->selectAll();
        return;
    }
    QString error;
    if (!m_book.setPlan(setup, &error))
        tell(QStringLiteral("The reading plan could not be kept in the book.") + core::kCrLf + core::kCrLf + error);
    // Runs after a failed write too, so the window goes back to what the book holds.
    refresh();
}

void frmReadingPlan::showDay(int day)
{
    // Day 0 comes from m_today without a plan, or from row() + 1 for an item no longer in the
    // list, since row() is then -1.
    if (day < 1 || day > int(m_state.portions.size()))
        return;
    const core::plan::Portion& p = m_state.portions[size_t(day - 1)];
    if (p.first < int(m_state.sections.size()))
        m_jump(m_state.sections[size_t(p.first)].id);
}

void frmReadingPlan::markDay(int day, bool read)
{
    if (day < 1 || day > int(m_state.portions.size()))
        return;
    const core::plan::Portion& p = m_state.portions[size_t(day - 1)];
    QStringList ids;
    // The portion's last index is inclusive; the second test keeps the loop inside the section
    // list.
    for (int i = p.first; i <= p.last && i < int(m_state.sections.size()); ++i)
        ids << m_state.sections[size_t(i)].id;
    QString error;
    // The date passed is the day of marking, not the day's date in the plan: day 5 ticked on day 3
    // is sent with day 3's date.
    if (!m_book.mark(ids, read, platform::services().today(), &error))
        tell(QStringLiteral("The read marks could not be kept in the book.") + core::kCrLf + core::kCrLf + error);
    refresh();
}

void frmReadingPlan::dayTicked(QListWidgetItem* item)
{
    if (m_filling)
        return;
    const bool read = item->checkState() != Qt::Unchecked;
    // Day and state are copied out now because the item may be deleted before the queued call
    // runs.
    const int day = lstDays->row(item) + 1;
    // The list is filled again by the marking: the item goes.
    QMetaObject::invokeMethod(this, [this, day, read] { markDay(day, read); }, Qt::QueuedConnection);
}

bool frmReadingPlan::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        refresh();
    return QWidget::event(event);
}

bool frmReadingPlan::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstDays && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return is the main key and Enter the one on the keypad. With no current row the key goes
        // on to the list as usual.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && lstDays->currentRow() >= 0) {
            showDay(lstDays->currentRow() + 1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A plain QWidget does not close on Esc as a QDialog does. Keys the focused control leaves
// unhandled arrive here.
void frmReadingPlan::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
