/*
 * Offers the wizard's sections in a modal list and turns the reader's selection into finished
 * writings. The constructor builds the controls and loads the list, so the dialog is ready as soon
 * as it exists. List rows and FeastSelectIDs run in parallel, and the row number alone ties an
 * entry to its ID. Ok, Cancel and Esc end in cmdFeastSelect_Click, which replaces m_chosen, while
 * the close button goes through closeEvent, which leaves it alone.
 */
#include "gui/feast/frmFeastSelect.h"

#include "gui/app/startup.h"
#include "core/notice.h"
#include "core/feast/feast_search.h"
#include "gui/feast/frmFeast.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/services.h"
#include "gui/platform/text_box.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"
#include "core/search/header_lines.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

frmFeastSelect::frmFeastSelect(frmFeast* wizard) : QDialog(wizard), m_wizard(wizard)
{
    setObjectName(QStringLiteral("frmFeastSelect"));
    setWindowTitle(QStringLiteral("Select those Writtings for your Feast"));
    setModal(true);
    platform::useDialogFont(this);

    famFeast = new QGroupBox(QStringLiteral("Click on those Writings you would like."), this);
    famFeast->setObjectName(QStringLiteral("famFeast"));
    platform::placeTwips(famFeast, 120, 60, 7455, 4215);

    lstFeast = new QListWidget(famFeast);
    lstFeast->setObjectName(QStringLiteral("lstFeast"));
    lstFeast->setAccessibleName(QStringLiteral("Writings"));
    // A click or the space bar toggles one entry and leaves the others as they are.
    lstFeast->setSelectionMode(QAbstractItemView::MultiSelection);
    platform::placeTwips(lstFeast, 120, 300, 7215, 3795);

    cmdFeastSelect[1] = new QPushButton(QStringLiteral("&Ok"), this);
    cmdFeastSelect[1]->setObjectName(QStringLiteral("cmdFeastSelect_1"));
    cmdFeastSelect[1]->setDefault(true);
    platform::placeTwips(cmdFeastSelect[1], 5040, 4395, 1215, 375);
    cmdFeastSelect[0] = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdFeastSelect[0]->setObjectName(QStringLiteral("cmdFeastSelect_0"));
    // An auto-default button takes over Enter while it has the focus. With this off, Enter still
    // means Ok when the focus is on Cancel.
    cmdFeastSelect[0]->setAutoDefault(false);
    platform::placeTwips(cmdFeastSelect[0], 6360, 4395, 1215, 375);
    for (int i = 0; i < 2; ++i)
        connect(cmdFeastSelect[i], &QPushButton::clicked, this, [this, i] { cmdFeastSelect_Click(i); });

    platform::setTabChain({lstFeast, cmdFeastSelect[1], cmdFeastSelect[0]});
    resize(platform::twipsToPixels(7695), platform::twipsToPixels(4890));

    app::CenterForm(this);
    // A failed load shows its message box from here, before the dialog itself is visible.
    SetupFeastSelect();
    lstFeast->setFocus();
}

void frmFeastSelect::SetupFeastSelect()
{
    if (!m_wizard)
        return;
    const core::feast::FeastSearch::Entries list = m_wizard->search().entries(core::search::kHeaderLimit);
    lstFeast->addItems(list.entries);
    FeastSelectIDs = list.ids;
    if (list.limitReached)
        setWindowTitle(core::search::kHeaderLimitTitle);
    if (!list.error.isEmpty())
        platform::showMessage(this, list.error, core::kBookTitle, platform::Icon::Exclamation);
}

void frmFeastSelect::cmdFeastSelect_Click(int index)
{
    // An empty list, not nullopt: this is how a cancelled choice differs from no choice made yet.
    m_chosen = QStringList();
    if (index == 0) {
        done(QDialog::Rejected);
        return;
    }

    // Walking the rows gives the IDs in list order, whatever the order of the clicks: row 4
    // clicked before row 1 still yields the ID of row 1 first.
    QList<QVariant> chosen;
    for (int i = 0; i < lstFeast->count(); ++i) {
        if (lstFeast->item(i)->isSelected())
            chosen.append(FeastSelectIDs.value(i));
    }
    if (chosen.isEmpty()) {
        platform::showMessage(this, QStringLiteral("Please select at least one item please."), core::kBookTitle,
                              platform::Icon::Information);
        // The dialog stays open for another try.
        return;
    }

    if (m_wizard) {
        // The header is taken from the wizard as it is now, not as it was when step 1 was left.
        QString error;
        m_chosen = m_wizard->search().writings(chosen, m_wizard->txtCommunityName->text(),
                                               m_wizard->cmbFeastname->currentText(), &error);
        // An error is shown but does not hold the dialog open: it is still accepted, with whatever
        // writings() returned.
        if (!error.isEmpty())
            platform::showMessage(this, error, core::kBookTitle, platform::Icon::Exclamation);
    }
    done(QDialog::Accepted);
}

void frmFeastSelect::reject()
{
    // Esc is the Cancel button.
    cmdFeastSelect_Click(0);
}

// QDialog's own handler would call reject(), which here clears the choice, so done() is called
// directly.
void frmFeastSelect::closeEvent(QCloseEvent* event)
{
    // The window's close button is neither button: the earlier choice stays as it was.
    done(QDialog::Rejected);
    event->accept();
}
