#include "gui/commands/frmGoto.h"

#include "gui/app/startup.h"
#include "core/notice.h"
#include "core/book_database.h"
#include "core/reading/reading_session.h"
#include "gui/platform/accessibility.h"
#include "gui/platform/keep_in_front.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/services.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Outer size of the dialog in twips.
constexpr double kOuterWidth = 2580;
constexpr double kOuterHeight = 1230;

}  // namespace

frmGoto::frmGoto(QWidget* parent, core::ReadingSession& session) : QDialog(parent), m_session(session)
{
    setObjectName(QStringLiteral("frmGoto"));
    setWindowTitle(QStringLiteral("Go to page..."));
    setModal(false);
    platform::useDialogFont(this);

    cmbPage = new QComboBox(this);
    cmbPage->setObjectName(QStringLiteral("cmbPage"));
    cmbPage->setEditable(true);
    platform::nameListBox(cmbPage, QStringLiteral("Page number"));
    // A typed page is read, not collected: the list keeps exactly the 320 pages.
    cmbPage->setInsertPolicy(QComboBox::NoInsert);
    cmbPage->setMaxVisibleItems(12);
    platform::placeTwips(cmbPage, 120, 90, 2250, 315);

    cmdGoto[0] = new QPushButton(QStringLiteral("&Go!"), this);
    cmdGoto[0]->setObjectName(QStringLiteral("cmdGoto_0"));
    cmdGoto[0]->setDefault(true);
    platform::placeTwips(cmdGoto[0], 120, 480, 1065, 345);
    cmdGoto[1] = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdGoto[1]->setObjectName(QStringLiteral("cmdGoto_1"));
    platform::placeTwips(cmdGoto[1], 1305, 480, 1065, 345);
    for (int i = 0; i < 2; ++i)
        connect(cmdGoto[i], &QPushButton::clicked, this, [this, i] { cmdGoto_Click(i); });
    // Only another window of this program counts: a message box or an open list of our own, or
    // another program, keeps the activation.
    new platform::KeepInFront(this, {/*modalWindows=*/true, /*popups=*/true, /*otherKeepers=*/false},
                              [this] { return m_showingMessage; },
                              [this] { platform::KeepInFront::beepAndTakeBack(this); });

    platform::setTabChain({cmbPage, cmdGoto[0], cmdGoto[1]});
    resize(platform::twipsToPixels(kOuterWidth), platform::twipsToPixels(kOuterHeight));
    platform::fitOuterSizeWhenShown(this, kOuterWidth, kOuterHeight);

    // Load: centred, the pages listed, the first one shown.
    app::CenterForm(this);
    for (int page = 1; page <= core::kPageCount; ++page)
        cmbPage->addItem(QString::number(page));
    cmbPage->setCurrentIndex(0);
    cmbPage->setFocus();
}

void frmGoto::cmdGoto_Click(int index)
{
    if (index == 1) {
        m_session.flags().PageJumpActive = false;
        close();
        return;
    }
    const std::optional<int> page = core::commands::pageFromText(cmbPage->currentText());
    if (!page) {
        showRangeMessage();
        cmbPage->setFocus();
        return;
    }
    if (!m_session.hasRecords()) {
        close();
        return;
    }
    m_showingMessage = true;  // a failure's message must not be fought by the keep-in-front rule
    m_session.goToPage(*page);
    m_showingMessage = false;
    close();
}

void frmGoto::showRangeMessage()
{
    m_showingMessage = true;
    platform::showMessage(this,
                          QStringLiteral("Please enter or choose a number between ") + QString::number(1) +
                              QStringLiteral(" and ") + QString::number(core::kPageCount),
                          core::kBookTitle, platform::Icon::Information);
    m_showingMessage = false;
}

void frmGoto::reject()
{
    cmdGoto_Click(1);
}

void frmGoto::closeEvent(QCloseEvent* event)
{
    // The dialog's own close would go through reject(), which closes again; closing the window
    // is the same as Cancel, so it is simply accepted here.
    m_session.flags().PageJumpActive = false;
    event->accept();
}
