/*
 * Fills a non-modal dialog with one line of text per record and moves the main window's record set
 * to the record whose line the reader picks. The constructor builds the widgets and then has
 * SetupScreen walk the record set, which adds list lines and IDs in step, so that a row number
 * finds its ID. Double-click, button and Enter all end in goToSelectedSection, which searches by
 * that ID and closes. The m_leaving flag ties the exits together: once it is set, no second jump
 * starts and the dialog stops reclaiming activation. The walk uses the main window's own record
 * set, so it has to put the position back afterwards.
 */
#include "search/frmHeaders.h"

#include "app/globals.h"
#include "app/startup.h"
#include "platform/keyboard.h"
#include "platform/services.h"
#include "platform/units.h"
#include "platform/window_fonts.h"
#include "platform/busy_pointer.h"
#include "reading/main_window.h"
#include "reading/page_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <limits>
#include <stdexcept>

using app::globals;

namespace search {
namespace {

// Strips the space character only; tabs and line breaks stay, which QString::trimmed() would
// remove as well. For "  ab " first stops at 2 and last at 4, giving "ab"; for text of nothing but
// spaces the two meet and the result is empty.
QString trimBlanks(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}

// The list keeps IDs as 16-bit numbers; an ID that does not fit (or none at all) cannot be
// listed and ends the walk like any other failure.
qint16 headerId(const QVariant& id)
{
    bool ok = false;
    // A null ID leaves ok false, so it takes the same throw as text that is not a number. The 0 is
    // never returned for it.
    const qlonglong value = id.isNull() ? 0 : id.toLongLong(&ok);
    if (!ok)
        throw std::runtime_error("Invalid use of Null");
    // Checked before the cast, which would otherwise silently change the number: 32767 passes,
    // 32768 throws.
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        throw std::overflow_error("Overflow");
    return qint16(value);
}

}  // namespace

QString headerLine(const QVariant& page, const QVariant& body)
{
    // Trimming comes before the cut, so leading spaces do not use up the 70 characters. A null
    // body still gives a line, with nothing between the page and the dots.
    const QString text = body.isNull() ? QString() : trimBlanks(body.toString()).left(70);
    return QStringLiteral(" Page: ") + reading::fieldText(page) + QStringLiteral("  ") + text
           + QStringLiteral("...");
}

QString headersTitle(int count, bool limitReached, bool queryActive)
{
    // The limit is tested first, so a full list gets this title with or without a query.
    if (limitReached)
        return QStringLiteral("Only 500 headers can be shown");
    if (count == 0)
        return QString();
    if (!queryActive)
        return QStringLiteral("All headers from current page onward (") + QString::number(count)
               + QStringLiteral(" displayed)");
    return QStringLiteral("Headers from your 'Query' (") + QString::number(count) + QStringLiteral(" displayed)");
}

}  // namespace search

frmHeaders::frmHeaders(frmMain* main) : QDialog(main), m_main(main)
{
    setObjectName(QStringLiteral("frmHeaders"));
    setWindowTitle(QStringLiteral("All Headers"));
    setModal(false);
    // Other windows that keep themselves in front leave this one alone, and it leaves them.
    setProperty("keepsItselfInFront", true);
    platform::useDialogFont(this);
    resize(platform::twipsToPixels(9000), platform::twipsToPixels(5400));

    famHeaders = new QGroupBox(QStringLiteral("Double-Click the Paragraph to View"), this);
    famHeaders->setObjectName(QStringLiteral("famHeaders"));
    lstAll = new QListWidget(famHeaders);
    lstAll->setObjectName(QStringLiteral("lstAll"));
    lstAll->setAccessibleName(QStringLiteral("Headers"));
    lstAll->setSelectionMode(QAbstractItemView::SingleSelection);
    lstAll->setSortingEnabled(false);
    // Every line is one line of text in one font, so the list need not measure 500 of them.
    lstAll->setUniformItemSizes(true);
    // Sends the list's key events through eventFilter, where the release of Enter is caught.
    lstAll->installEventFilter(this);
    auto* frameLayout = new QVBoxLayout(famHeaders);
    frameLayout->addWidget(lstAll);

    cmdOk = new QPushButton(QStringLiteral("&Go to this text"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdAll = new QPushButton(QStringLiteral("&Close"), this);
    cmdAll->setObjectName(QStringLiteral("cmdAll"));
    // Without this, Close would become the default button whenever it had the focus; now Enter
    // still goes to cmdOk.
    cmdAll->setAutoDefault(false);

    platform::setTabChain({lstAll, cmdOk, cmdAll});

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdAll);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(famHeaders);
    layout->addLayout(buttons);

    connect(lstAll, &QListWidget::itemDoubleClicked, this, [this] { goToSelectedSection(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { goToSelectedSection(); });
    connect(cmdAll, &QPushButton::clicked, this, [this] { close(); });

    const platform::BusyPointer busy;
    // Must come after the widgets are built, since it adds lines to lstAll.
    SetupScreen();
}

void frmHeaders::SetupScreen()
{
    app::Globals& g = globals();
    if (!m_main || !m_main->hasRecords())
        return;
    app::RecordSet& records = m_main->records();
    int count = 0;
    bool limitReached = false;
    try {
        g.RecordWalkActive = true;
        // The walk moves the shared record set, so the reader's place is remembered first. An
        // invalid QVariant means there was no current record and nothing to go back to.
        const QVariant saved = records.hasCurrent() ? records.Bookmark() : QVariant();
        app::CenterForm(this);
        g.ListsUpdating = true;
        // A query's result is listed from its first record; otherwise the walk starts at the
        // record the main window is on.
        if (g.QueryActive)
            records.MoveFirst();
        if (!records.isEOF()) {
            do {
                lstAll->addItem(search::headerLine(records.field(QStringLiteral("page")),
                                                   records.field(QStringLiteral("body"))));
                // The line is already in the list when the ID is converted. If the third record's
                // ID were 40000, the throw would leave three lines but two IDs, which is why
                // goToSelectedSection checks the row against m_headerIds.
                m_headerIds.append(search::headerId(records.field(QStringLiteral("ID"))));
                records.MoveNext();
                ++count;
                // True once count reaches 500, so the 500th line is still listed and the walk
                // stops right after it.
                if (count > search::kHeaderLimit - 1) {
                    limitReached = true;
                    break;
                }
            } while (!records.isEOF());
            records.MoveFirst();
        }
        if (saved.isValid())
            records.setBookmark(saved);
        g.ListsUpdating = false;
        const QString title = search::headersTitle(count, limitReached, g.QueryActive);
        if (!title.isEmpty())
            setWindowTitle(title);
        g.RecordWalkActive = false;
        if (lstAll->count() > 0)
            lstAll->setCurrentRow(0);
    } catch (const std::exception&) {
        // Whatever the walk left behind, the reader gets the whole book back from its start; the
        // lines listed so far stay.
        g.RecordWalkActive = false;
        g.ListsUpdating = false;
        g.QueryActive = false;
        records.setRecordSource(app::kWholeBook);
        m_main->runRecordOperation([&] { records.Refresh(); });
    }
}

void frmHeaders::goToSelectedSection()
{
    if (m_leaving)
        return;
    const QList<QListWidgetItem*> selected = lstAll->selectedItems();
    if (selected.isEmpty())
        return;
    const int line = lstAll->row(selected.first());
    if (line < 0 || line >= m_headerIds.size())
        return;
    // Once: Enter pressed in the list reaches the default button, and its release the list.
    m_leaving = true;
    // The search goes by ID and not by row, since rows count from where the walk began: a row
    // holding ID 42 gives "ID = 42".
    const QString criteria = QStringLiteral("ID = ") + QString::number(m_headerIds.at(line));
    m_main->runRecordOperation([&] { m_main->records().FindFirst(criteria); });
    close();
}

// Escape arrives here. Passing it on to close() brings it through closeEvent, so m_leaving is set
// on this way out too.
void frmHeaders::reject()
{
    close();
}

void frmHeaders::closeEvent(QCloseEvent* event)
{
    // Not QDialog's own handling, which would go round through reject() again.
    m_leaving = true;
    event->accept();
}

bool frmHeaders::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lstAll && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            goToSelectedSection();
            // The release is used up here and does not reach the list.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmHeaders::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && !m_leaving) {
        // Decided once the activation has settled: the new active window is known by then.
        QTimer::singleShot(0, this, [this] { takeBackActivation(); });
    }
}

void frmHeaders::takeBackActivation()
{
    // Tested again because the dialog may have been closed, hidden or reactivated between the
    // event and this call.
    if (m_leaving || !isVisible() || isActiveWindow())
        return;
    QWidget* active = QApplication::activeWindow();
    // Another program's window, a message box up, or another window that keeps itself in front:
    // none of these is taken over.
    if (!active || active == this || QApplication::activeModalWidget()
        || active->property("keepsItselfInFront").toBool())
        return;
    platform::services().beep();
    show();
    raise();
    activateWindow();
}

// Without records no dialog is built. The lambda creates it with the main window as its parent.
void frmMain::showHeadersIndex()
{
    if (!hasRecords())
        return;
    showWindow(QStringLiteral("frmHeaders"), [this] { return new frmHeaders(this); });
}
