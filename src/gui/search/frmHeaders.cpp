#include "gui/search/frmHeaders.h"

#include "gui/app/startup.h"
#include "core/reading/reading_session.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/line_item_delegate.h"
#include "gui/platform/window_fonts.h"
#include "gui/platform/busy_pointer.h"
#include "gui/platform/keep_in_front.h"
#include "gui/platform/units.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

frmHeaders::frmHeaders(QWidget* parent, core::ReadingSession& session) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("frmHeaders"));
    setWindowTitle(QStringLiteral("All Headers"));
    setModal(false);
    // Until the reader goes to a section or closes the index. Another program's window, a message
    // box up, or another window that keeps itself in front is not taken over.
    new platform::KeepInFront(this, {/*modalWindows=*/true, /*popups=*/false, /*otherKeepers=*/true},
                              [this] { return m_leaving; }, [this] { platform::KeepInFront::beepAndTakeBack(this); });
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
    lstAll->setItemDelegate(new platform::LineItemDelegate(lstAll));
    lstAll->installEventFilter(this);
    auto* frameLayout = new QVBoxLayout(famHeaders);
    frameLayout->addWidget(lstAll);

    cmdOk = new QPushButton(QStringLiteral("&Go to this text"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdOk->setDefault(true);
    cmdAll = new QPushButton(QStringLiteral("&Close"), this);
    cmdAll->setObjectName(QStringLiteral("cmdAll"));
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
    SetupScreen();
}

void frmHeaders::SetupScreen()
{
    if (!m_session.hasRecords())
        return;
    app::CenterForm(this);
    const core::HeadersList list = m_session.walkHeaders();
    lstAll->addItems(list.lines);
    m_headerIds = list.ids;
    if (list.failed)
        return;
    if (!list.title.isEmpty())
        setWindowTitle(list.title);
    if (lstAll->count() > 0)
        lstAll->setCurrentRow(0);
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
    m_session.goToSection(m_headerIds.at(line));
    close();
}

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
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
