#include "gui/search/frmQuery.h"

#include "gui/app/startup.h"
#include "core/notice.h"
#include "core/reading/reading_session.h"
#include "gui/platform/accessibility.h"
#include "gui/platform/busy_pointer.h"
#include "gui/platform/keep_in_front.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/services.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"
#include "gui/reading/reading_view.h"
#include "core/search/query_text.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

enum { JoinAnd = 0, JoinOr = 1 };
enum { QueryOk = 0, QueryClearForm = 1, QueryCancel = 2 };

}  // namespace

frmQuery::frmQuery(QWidget* parent, core::ReadingSession& session, reading::ReadingView& view)
    : QDialog(parent), m_session(session), m_view(view)
{
    setObjectName(QStringLiteral("frmQuery"));
    setWindowTitle(QStringLiteral("Query to view only certain paragraphs"));
    setModal(false);
    // While it is open and idle. As if closed and opened again: the texts are kept, the joins and
    // the check box start over.
    new platform::KeepInFront(this, {/*modalWindows=*/true, /*popups=*/false, /*otherKeepers=*/true},
                              [this] { return m_closed || m_running; },
                              [this] {
                                  saveTexts();
                                  Form_Load();
                                  show();
                                  raise();
                                  activateWindow();
                              });
    platform::useDialogFont(this);

    famQuery = new QGroupBox(QStringLiteral("Enter text(s) to search for"), this);
    famQuery->setObjectName(QStringLiteral("famQuery"));
    auto* grid = new QGridLayout(famQuery);
    chkHeader = new QCheckBox(QStringLiteral("View results in a header index (Like a list)"), famQuery);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    grid->addWidget(chkHeader, 0, 0, 1, 2);
    for (int i = 0; i < 7; ++i) {
        txtQuery[i] = new QLineEdit(famQuery);
        txtQuery[i]->setObjectName(QStringLiteral("txtQuery_%1").arg(i));
        txtQuery[i]->setAccessibleName(QStringLiteral("Text %1").arg(i + 1));
        txtQuery[i]->installEventFilter(this);
        grid->addWidget(txtQuery[i], i + 1, 1);
    }
    for (int k = 0; k < 6; ++k) {
        cboAndOr[k] = new QComboBox(famQuery);
        cboAndOr[k]->setObjectName(QStringLiteral("cboAndOr_%1").arg(k));
        platform::nameListBox(cboAndOr[k], QStringLiteral("Join %1").arg(k + 2));
        cboAndOr[k]->setEditable(false);
        cboAndOr[k]->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
        grid->addWidget(cboAndOr[k], k + 2, 0);
    }
    grid->setColumnStretch(1, 1);

    const char* captions[3] = {"&OK", "Clear &Form", "&Cancel"};
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (int i = 0; i < 3; ++i) {
        cmdQuery[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdQuery[i]->setObjectName(QStringLiteral("cmdQuery_%1").arg(i));
        cmdQuery[i]->setAutoDefault(false);
        buttons->addWidget(cmdQuery[i]);
        connect(cmdQuery[i], &QPushButton::clicked, this, [this, i] { cmdQuery_Click(i); });
    }
    cmdQuery[QueryOk]->setDefault(true);

    // Row by row, each join before the text it joins, then the buttons from left to right.
    platform::setTabChain({chkHeader, txtQuery[0], cboAndOr[0], txtQuery[1], cboAndOr[1], txtQuery[2], cboAndOr[2],
                           txtQuery[3], cboAndOr[3], txtQuery[4], cboAndOr[4], txtQuery[5], cboAndOr[5], txtQuery[6],
                           cmdQuery[QueryOk], cmdQuery[QueryClearForm], cmdQuery[QueryCancel]});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(famQuery);
    layout->addLayout(buttons);
    adjustSize();  // its size is known before it is centred

    Form_Load();
}

void frmQuery::Form_Load()
{
    app::CenterForm(this);
    chkHeader->setChecked(false);
    for (QComboBox* join : cboAndOr)
        join->setCurrentIndex(JoinAnd);
    const auto& texts = frmQuery::QueryTexts;
    for (int i = 0; i < 7; ++i)
        txtQuery[i]->setText(texts[size_t(i)]);
}

void frmQuery::saveTexts() const
{
    auto& texts = frmQuery::QueryTexts;
    for (int i = 0; i < 7; ++i)
        texts[size_t(i)] = txtQuery[i]->text();
}

QString frmQuery::MakeSQLString()
{
    core::search::QueryTextArray texts;
    core::search::QueryJoinArray joins;
    for (int i = 0; i < 7; ++i)
        texts[size_t(i)] = txtQuery[i]->text();
    for (int k = 0; k < 6; ++k)
        joins[size_t(k)] = cboAndOr[k]->currentText();
    if (texts[0].isEmpty()) {
        platform::showMessage(this, QStringLiteral("Please enter some text to look for in at least the first text box."),
                              core::kAppTitle, platform::Icon::Information);
        txtQuery[0]->setFocus();
        return QString();
    }
    return core::search::MakeSQLString(texts, joins);
}

void frmQuery::DisplaySQLResults()
{
    if (!m_session.hasRecords())
        return;
    const QString sql = MakeSQLString();
    if (sql.isEmpty())
        return;

    // With the headers index the count is not told: the index shows the result.
    const bool showHeaders = chkHeader->isChecked();
    m_running = true;
    {
        platform::BusyPointer busy;
        QString error;
        if (!m_session.applyQuery(sql, txtQuery[0]->text(), !showHeaders, &error)) {
            // The record set keeps the rows it had, so the main window reads on as before; the
            // dialog stays open for another try.
            m_running = false;
            platform::showMessage(this, QStringLiteral("Error in Displaying Query: ") + QStringLiteral("\n\n") + error,
                                  core::kAppTitle, platform::Icon::None);
            return;
        }
    }
    reading::ReadingView& view = m_view;
    close();
    m_running = false;
    // The headers list is opened once this dialog is gone, so that the two never contend for
    // the front.
    if (showHeaders)
        view.showHeadersIndex();
}

void frmQuery::cmdQuery_Click(int index)
{
    switch (index) {
    case QueryOk:
        DisplaySQLResults();
        break;
    case QueryClearForm:
        for (QLineEdit* text : txtQuery)
            text->clear();
        for (QComboBox* join : cboAndOr)
            join->setCurrentIndex(JoinOr);
        break;
    case QueryCancel: {
        reading::ReadingView& view = m_view;
        close();
        view.bringToFront();
        break;
    }
    }
}

void frmQuery::reject()
{
    cmdQuery_Click(QueryCancel);
}

void frmQuery::closeEvent(QCloseEvent* event)
{
    // Not QDialog's own handling, which would go round through reject() again.
    m_closed = true;
    saveTexts();
    event->accept();
}

bool frmQuery::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (QLineEdit* text : txtQuery) {
            if (watched == text) {
                // After the focus has settled, so that the click that brought it does not undo it.
                QTimer::singleShot(0, text, [text] { text->selectAll(); });
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
