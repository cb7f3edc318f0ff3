#include "commands/frmGoto.h"

#include "app/globals.h"
#include "app/startup.h"
#include "platform/accessibility.h"
#include "platform/keyboard.h"
#include "platform/services.h"
#include "platform/units.h"
#include "platform/window_fonts.h"
#include "platform/busy_pointer.h"
#include "reading/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>

using app::globals;

namespace commands {

double leadingNumber(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
        ++i;
        ++digits;
    }
    if (i < n && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && text.at(i).isDigit() && text.at(i).unicode() < 128) {
            ++i;
            ++digits;
        }
    }
    if (digits == 0)
        return 0;
    qsizetype end = i;
    // An exponent counts only when digits follow it; "12e" reads as 12.
    if (i < n && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < n && (text.at(j) == QLatin1Char('+') || text.at(j) == QLatin1Char('-')))
            ++j;
        if (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) {
            while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128)
                ++j;
            end = j;
        }
    }
    bool ok = false;
    const double value = text.mid(start, end - start).toDouble(&ok);
    return ok ? value : 0;
}

std::optional<int> pageFromText(const QString& text)
{
    const double value = leadingNumber(text);
    if (!(value >= 1) || value > app::kPageCount)
        return std::nullopt;
    return int(std::trunc(value));
}

QString pageCriterion(int page)
{
    // The number is one the program has computed and checked; typed text never reaches here.
    return QStringLiteral("page = ") + QString::number(page);
}

}  // namespace commands

namespace {

// Outer size of the dialog in twips.
constexpr double kOuterWidth = 2580;
constexpr double kOuterHeight = 1230;

// Whatever ends the Go! command leaves the page jump flag clear.
struct PageJumpScope {
    PageJumpScope() { globals().PageJumpActive = true; }
    ~PageJumpScope() { globals().PageJumpActive = false; }
    PageJumpScope(const PageJumpScope&) = delete;
    PageJumpScope& operator=(const PageJumpScope&) = delete;
};

}  // namespace

frmGoto::frmGoto(frmMain* main) : QDialog(main), m_main(main)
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

    platform::setTabChain({cmbPage, cmdGoto[0], cmdGoto[1]});
    resize(platform::twipsToPixels(kOuterWidth), platform::twipsToPixels(kOuterHeight));

    // Load: centred, the pages listed, the first one shown.
    app::CenterForm(this);
    for (int page = 1; page <= app::kPageCount; ++page)
        cmbPage->addItem(QString::number(page));
    cmbPage->setCurrentIndex(0);
    cmbPage->setFocus();
}

void frmGoto::cmdGoto_Click(int index)
{
    if (index == 1) {
        globals().PageJumpActive = false;
        close();
        return;
    }
    const std::optional<int> page = commands::pageFromText(cmbPage->currentText());
    if (!page) {
        showRangeMessage();
        cmbPage->setFocus();
        return;
    }
    if (!m_main || !m_main->hasRecords()) {
        close();
        return;
    }
    app::RecordSet& records = m_main->records();
    {
        const PageJumpScope jumping;
        m_showingMessage = true;  // a failure's message must not be fought by the keep-in-front rule
        m_main->runRecordOperation([&] {
            {
                const platform::BusyPointer busy;
                records.FindFirst(commands::pageCriterion(*page));
            }
            // The page asked for has no section: try the ten after it, without the busy pointer.
            for (int k = 1; k <= 10 && !globals().RecordFound; ++k)
                records.FindFirst(commands::pageCriterion(*page + k));
        });
        m_showingMessage = false;
    }
    close();
}

void frmGoto::showRangeMessage()
{
    m_showingMessage = true;
    platform::showMessage(this,
                          QStringLiteral("Please enter or choose a number between ") + QString::number(1) +
                              QStringLiteral(" and ") + QString::number(app::kPageCount),
                          app::kBookTitle, platform::Icon::Information);
    m_showingMessage = false;
}

bool frmGoto::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show: {
        // Window sizes are outer sizes; the frame is known only once the window is up.
        platform::fitOuterSize(this, kOuterWidth, kOuterHeight);
        break;
    }
    case QEvent::WindowDeactivate:
        Form_Deactivate();
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

void frmGoto::Form_Deactivate()
{
    if (m_showingMessage)
        return;
    // Looked at once the activation has settled, so that the window that took it is known.
    QTimer::singleShot(0, this, [this] { takeActivationBack(); });
}

void frmGoto::takeActivationBack()
{
    if (m_showingMessage || !isVisible())
        return;
    // Only another window of this program counts: a message box or an open list of our own, or
    // another program, keeps the activation.
    QWidget* active = QApplication::activeWindow();
    if (!active || active == this || QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return;
    platform::services().beep();
    raise();
    activateWindow();
}

void frmGoto::reject()
{
    cmdGoto_Click(1);
}

void frmGoto::closeEvent(QCloseEvent* event)
{
    // The dialog's own close would go through reject(), which closes again; closing the window
    // is the same as Cancel, so it is simply accepted here.
    globals().PageJumpActive = false;
    event->accept();
}

void frmMain::showGotoPage()
{
    showWindow(QStringLiteral("frmGoto"), [this] { return new frmGoto(this); });
}
