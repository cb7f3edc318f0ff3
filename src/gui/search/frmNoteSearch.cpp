/*
 * Builds the note search dialog and turns its buttons into searches of the notes. The four buttons
 * share one handler: it checks the text and the record set, has the session look for the text and,
 * on a hit, has the reading view select it. Escape goes through the same handler as a press of
 * Close. The dialog keeps no search state of its own: the text is read from the box at each click.
 */
#include "gui/search/frmNoteSearch.h"

#include "core/notice.h"
#include "core/reading/reading_session.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/text_box.h"
#include "gui/platform/window_fonts.h"
#include "gui/platform/busy_pointer.h"
#include "gui/platform/services.h"
#include "gui/platform/units.h"
#include "gui/reading/reading_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

namespace {

// In twips, 1440 to the inch: at 96 dots per inch 4860 by 1560 is 324 by 104 pixels.
constexpr double kOuterWidth = 4860;
constexpr double kOuterHeight = 1560;

}  // namespace

// Session and view are held by reference, so both must outlive the dialog.
frmNoteSearch::frmNoteSearch(QWidget* parent, core::ReadingSession& session, reading::ReadingView& view)
    : QDialog(parent), m_session(session), m_view(view)
{
    setObjectName(QStringLiteral("frmNoteSearch"));
    setWindowTitle(QStringLiteral("Search Notes"));
    setModal(false);
    platform::useDialogFont(this);

    // The three find buttons in a row at the top; below them the label, the box and Close.
    struct Button {
        // Both the place in cmdNoteSearch and the number the click handler gets; it does not
        // follow the order on screen.
        int index;
        const char* caption;
        double left;
    };
    // Each button is 1440 wide and starts 1560 after the one before, which leaves gaps of 120: the
    // first ends at 1560, the second starts at 1680. Index 1, Close, is made further down.
    const Button buttons[] = {{0, "Find &First", 120}, {2, "Find &Next", 1680}, {3, "Find &Previous", 3240}};
    for (const Button& b : buttons) {
        cmdNoteSearch[b.index] = new QPushButton(QString::fromLatin1(b.caption), this);
        platform::placeTwips(cmdNoteSearch[b.index], b.left, 120, 1440, 375);
    }
    lblNoteSearch = new QLabel(QStringLiteral("Find what:"), this);
    lblNoteSearch->setObjectName(QStringLiteral("lblNoteSearch"));
    platform::placeTwips(lblNoteSearch, 120, 690, 960, 285);
    txtNoteSearch = new QLineEdit(this);
    txtNoteSearch->setObjectName(QStringLiteral("txtNoteSearch"));
    txtNoteSearch->setAccessibleName(QStringLiteral("Find what:"));
    lblNoteSearch->setBuddy(txtNoteSearch);
    platform::placeTwips(txtNoteSearch, 1140, 660, 1980, 315);
    cmdNoteSearch[1] = new QPushButton(QStringLiteral("&Close"), this);
    platform::placeTwips(cmdNoteSearch[1], 3240, 630, 1440, 375);

    // Enter in the text box presses Find First.
    cmdNoteSearch[0]->setDefault(true);
    // All four slots must be filled by now.
    for (int i = 0; i < 4; ++i) {
        cmdNoteSearch[i]->setObjectName(QStringLiteral("cmdNoteSearch_%1").arg(i));
        connect(cmdNoteSearch[i], &QPushButton::clicked, this, [this, i] { cmdNoteSearch_Click(i); });
    }
    // The text box first, then the buttons as they stand: the row at the top, then Close.
    platform::setTabChain({txtNoteSearch, cmdNoteSearch[0], cmdNoteSearch[2], cmdNoteSearch[3], cmdNoteSearch[1]});
    txtNoteSearch->setFocus();

    resize(platform::twipsToPixels(kOuterWidth), platform::twipsToPixels(kOuterHeight));
    // Until the window is shown its frame is not counted in frameGeometry(), so the size and place
    // set here are provisional; the placing is handed over to be done again.
    platform::fitOuterSizeWhenShown(this, kOuterWidth, kOuterHeight, [this] { placeAtTopRight(); });
    placeAtTopRight();
}

void frmNoteSearch::placeAtTopRight()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The whole screen, panels included. Left plus width is used because QRect::right() lies one
    // pixel short of the edge: on a screen 1920 wide starting at 0, a frame of 324 goes to 1596.
    const QRect area = screen->geometry();
    move(area.left() + area.width() - frameGeometry().width(), area.top());
}

void frmNoteSearch::cmdNoteSearch_Click(int index)
{
    // Tested before the text, so that an empty box does not stand in the way of closing.
    if (index == 1) {
        close();
        return;
    }
    const QString text = txtNoteSearch->text();
    if (text.isEmpty()) {
        platform::showMessage(this, QStringLiteral("Please enter text to search for."), core::kBookTitle,
                              platform::Icon::Information);
        txtNoteSearch->setFocus();
        return;
    }
    if (!m_session.hasRecords()) {
        close();
        return;
    }
    // Index 1 has returned above, so what is left here is 3.
    const core::FindDirection direction = index == 0   ? core::FindDirection::First
                                         : index == 2 ? core::FindDirection::Next
                                                      : core::FindDirection::Previous;
    // Declared outside the block because it is tested after busy has gone out of scope. A result
    // that is neither Found nor Failed leaves the dialog open for another try.
    core::FindResult result;
    {
        const platform::BusyPointer busy;
        result = m_session.findInNotes(direction, text);
        if (result == core::FindResult::Found)
            m_view.selectInNote(text);
    }
    // Any other failure ends the search; the main window keeps the position it was left at.
    if (result == core::FindResult::Failed)
        close();
}

void frmNoteSearch::reject()
{
    cmdNoteSearch_Click(1);
}

void frmNoteSearch::closeEvent(QCloseEvent* event)
{
    // The dialog's own close would go back through reject(); nothing needs to be kept.
    event->accept();
}
