/*
 * Shows the reader's bookmark slots as rows that can be reworded or cleared, and writes them back
 * only on Ok. The constructor builds one set of widgets for each slot, and SetupScreen fills them
 * from the settings and hides the rows of unlisted slots. From then on the widgets are the working
 * copy: typing and cmdClear_Click change nothing else. Ok gathers them through rows(), packs them
 * into the table and has the reading view make its menu anew, while Cancel simply closes.
 */
#include "gui/bookmarks/frmBookMark.h"

#include "core/reader_settings.h"
#include "core/notice.h"
#include "gui/app/startup.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/services.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"
#include "gui/reading/reading_view.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Takes twips, 1440 to the inch, measured from the parent widget's corner: the dialog for the
// frame and the two bottom buttons, the frame for everything in the rows.
void place(QWidget* w, const QString& name, double left, double top, double width, double height)
{
    w->setObjectName(name);
    w->setGeometry(platform::twipsToPixels(left), platform::twipsToPixels(top),
                   platform::twipsToPixels(width), platform::twipsToPixels(height));
}

// Columns of the rows inside the frame, in twips.
constexpr double kSectionLeft = 240, kSectionWidth = 855;
// Each column starts a little after the previous one ends: Section ends at 240 + 855 = 1095 and
// Page starts at 1170. Widening one means moving those to its right, and the last, ending at 6780
// + 855 = 7635, must stay inside the frame's 7860.
constexpr double kPageLeft = 1170, kPageWidth = 735;
constexpr double kDescriptionLeft = 1980, kDescriptionWidth = 4695;
constexpr double kClearLeft = 6780, kClearWidth = 855;
// Row r starts at 600 + r * 420, so row 2 is at 1440, with 105 between rows. The frame is 4500
// high: a ninth row ends at 600 + 8 * 420 + 315 = 4275, while a tenth would end at 4695, beyond
// it.
constexpr double kFirstRowTop = 600, kRowStep = 420, kRowHeight = 315;

}  // namespace

frmBookMark::frmBookMark(QWidget* parent, reading::ReadingView& view) : QDialog(parent), m_view(view)
{
    setObjectName(QStringLiteral("frmBookMark"));
    setWindowTitle(QStringLiteral("Bookmarks"));
    setModal(false);
    platform::useDialogFont(this);
    setFixedSize(platform::twipsToPixels(8100), platform::twipsToPixels(5400));

    famBookMark = new QGroupBox(QStringLiteral("Edit/Remove your bookmark"), this);
    place(famBookMark, QStringLiteral("famBookMark"), 120, 60, 7860, 4500);

    const char* titles[3] = {"Section", "Page", "Description:"};
    const double titleLefts[3] = {kSectionLeft, kPageLeft, kDescriptionLeft};
    const double titleWidths[3] = {kSectionWidth, kPageWidth, kDescriptionWidth};
    for (int i = 0; i < 3; ++i) {
        lblTitleSection[i] = new QLabel(QString::fromLatin1(titles[i]), famBookMark);
        place(lblTitleSection[i], QStringLiteral("lblTitleSection_%1").arg(i), titleLefts[i], 300,
              titleWidths[i], 255);
    }

    QFont bold = font();
    bold.setBold(true);
    // Row r stands for slot r of the table when it is loaded, and the same number goes to
    // cmdClear_Click.
    for (int r = 0; r < core::bookmarks::kReaderSlots; ++r) {
        const double top = kFirstRowTop + r * kRowStep;

        lblSection[r] = new QLabel(famBookMark);
        place(lblSection[r], QStringLiteral("lblSection_%1").arg(r), kSectionLeft, top, kSectionWidth,
              kRowHeight);
        // Without this a QLabel guesses the format, and stored text that looks like markup would
        // be rendered instead of shown as it is.
        lblSection[r]->setTextFormat(Qt::PlainText);
        lblSection[r]->setFont(bold);
        QPalette red = lblSection[r]->palette();
        red.setColor(QPalette::WindowText, QColor(255, 0, 0));
        lblSection[r]->setPalette(red);

        Label1[r] = new QLabel(famBookMark);
        place(Label1[r], QStringLiteral("Label1_%1").arg(r), kPageLeft, top, kPageWidth, kRowHeight);
        Label1[r]->setTextFormat(Qt::PlainText);

        txtBookmark[r] = new QLineEdit(famBookMark);
        place(txtBookmark[r], QStringLiteral("txtBookmark_%1").arg(r), kDescriptionLeft, top,
              kDescriptionWidth, kRowHeight);
        txtBookmark[r]->setAccessibleName(QStringLiteral("Description %1").arg(r + 1));

        cmdClear[r] = new QPushButton(QStringLiteral("Clear"), famBookMark);
        place(cmdClear[r], QStringLiteral("cmdClear_%1").arg(r), kClearLeft, top, kClearWidth, kRowHeight);
        connect(cmdClear[r], &QPushButton::clicked, this, [this, r] { cmdClear_Click(r); });

        // Carries the slot's identifier from SetupScreen to Ok; never shown.
        txtID[r] = new QLabel(famBookMark);
        place(txtID[r], QStringLiteral("txtID_%1").arg(r), kClearLeft + kClearWidth, top, 60, kRowHeight);
        txtID[r]->setTextFormat(Qt::PlainText);
        txtID[r]->setVisible(false);
    }

    // Index order is not screen order: Cancel is 0, Ok is 1 and stands first.
    const char* captions[2] = {"&Cancel", "&Ok"};
    const double lefts[2] = {6840, 5640};
    for (int i = 0; i < 2; ++i) {
        cmdBookmark[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        place(cmdBookmark[i], QStringLiteral("cmdBookmark_%1").arg(i), lefts[i], 4800, 1095, 375);
        connect(cmdBookmark[i], &QPushButton::clicked, this, [this, i] { cmdBookmark_Click(i); });
    }
    cmdBookmark[1]->setDefault(true);

    // Row by row, each description before its Clear button; then Ok and Cancel as they stand.
    // The rows of empty slots are hidden, and Tab passes them by.
    QList<QWidget*> chain;
    for (int r = 0; r < core::bookmarks::kReaderSlots; ++r)
        chain << txtBookmark[r] << cmdClear[r];
    chain << cmdBookmark[1] << cmdBookmark[0];
    platform::setTabChain(chain);

    app::CenterForm(this);
    // Needs every row widget to exist, so it runs last. Its message for an empty table therefore
    // appears while the dialog is still being constructed.
    SetupScreen();
}

// Leaves txtID out, since that label stays hidden in rows that are in use too.
void frmBookMark::setRowVisible(int row, bool visible)
{
    txtBookmark[row]->setVisible(visible);
    lblSection[row]->setVisible(visible);
    Label1[row]->setVisible(visible);
    cmdClear[row]->setVisible(visible);
}

// Fills the rows from the table. An unlisted slot's row is only hidden; its widgets keep the empty
// texts they were built with, and rows() later reads them as an empty row.
void frmBookMark::SetupScreen()
{
    const core::bookmarks::Slots& table = core::readerSettings().bookmarkSlots();
    bool any = false;
    for (int r = 0; r < core::bookmarks::kReaderSlots; ++r) {
        setRowVisible(r, true);
        // The identifier, not the description, decides: a blank-only description still has a row.
        if (core::bookmarks::isListed(table[r])) {
            txtBookmark[r]->setText(table[r].BookMarkText);
            lblSection[r]->setText(table[r].BookMarkSection);
            Label1[r]->setText(table[r].BookMarkPage);
            txtID[r]->setText(table[r].BookMarkID);
            any = true;
        } else {
            setRowVisible(r, false);
        }
    }
    // The message does not stop the dialog, which is still built, with no rows showing.
    if (!any) {
        // The dialog is not on the screen yet; the box stands over the main window.
        platform::showMessage(parentWidget(),
                              QStringLiteral(" There are no Bookmarks to edit/remove. Please add at least one."),
                              core::kAppTitle, platform::Icon::Information);
    }
}

// Empties all four texts of the row, the hidden identifier included, because rows() reads each of
// them back. The rows below do not move up: clearing row 1 of three leaves a gap between rows 0
// and 2. The stored bookmark remains until Ok.
void frmBookMark::cmdClear_Click(int row)
{
    txtBookmark[row]->clear();
    txtBookmark[row]->setVisible(false);
    cmdClear[row]->setVisible(false);
    lblSection[row]->clear();
    Label1[row]->clear();
    txtID[row]->clear();
}

// Reads every row, hidden ones too, so a cleared or unused slot comes back as four empty strings
// in its own place. The braces fill by position: description, section, page, identifier.
core::bookmarks::EditRows frmBookMark::rows() const
{
    core::bookmarks::EditRows result;
    for (int r = 0; r < core::bookmarks::kReaderSlots; ++r)
        result[r] = {txtBookmark[r]->text(), lblSection[r]->text(), Label1[r]->text(), txtID[r]->text()};
    return result;
}

void frmBookMark::cmdBookmark_Click(int index)
{
    if (index != 0 && index != 1)
        return;
    // The rows are packed into a copy of the table, which then replaces the stored one in a single
    // call; the menu is remade after that. Cancel has nothing to undo, as the edits exist only in
    // the widgets.
    if (index == 1) {
        core::bookmarks::Slots marks = core::readerSettings().bookmarkSlots();
        core::bookmarks::packRows(marks, rows());
        core::readerSettings().setBookmarkSlots(marks);
        m_view.CreateMenu();
    }
    close();
}

// QDialog would take a plain Escape as a rejection and close, dropping the edits. The key is
// accepted here so that it goes no further; other keys, such as Enter for the default Ok button,
// keep QDialog's handling.
void frmBookMark::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}
