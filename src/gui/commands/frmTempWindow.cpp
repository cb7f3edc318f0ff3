/*
 * Puts a given text into an editable, non-modal dialog from which it can be selected and copied.
 * The constructor builds the box and buttons, places them with layOut and lets ScreenSetup fill
 * the box; edits are not written back anywhere. Clicks reach cmdTemp_Click with the button's
 * index, and eventFilter turns a plain Enter in the box into a click on Copy. Each resize runs
 * layOut again, which needs the box and all three buttons to exist.
 */
#include "gui/commands/frmTempWindow.h"

#include "core/reader_settings.h"
#include "core/notice.h"
#include "gui/app/startup.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/services.h"
#include "gui/platform/text_box.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QPushButton>

namespace {
// All sizes are in twips, 1440 to the inch: at 96 dpi, 7905 by 5100 is 527 by 340 pixels.
constexpr double kOuterWidth = 7905;
constexpr double kOuterHeight = 5100;
constexpr double kTextWidth = 7815;
constexpr double kTextHeight = 4575;
constexpr double kButtonWidth = 1095;
constexpr double kButtonHeight = 375;
constexpr double kGap = 60;
}  // namespace

frmTempWindow::frmTempWindow(QWidget* parent, const QString& pageText) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmTempWindow"));
    setWindowTitle(QStringLiteral("Temporary Window"));
    setModal(false);
    platform::useDialogFont(this);
    // The box and buttons don't exist yet, but Qt holds back the resize event of a hidden widget
    // until it is shown, so layOut is not run too early from here.
    resize(platform::twipsToPixels(kOuterWidth), platform::twipsToPixels(kOuterHeight));
    platform::fitOuterSizeWhenShown(this, kOuterWidth, kOuterHeight);

    txtTempWindow = new platform::TextBox(this);
    txtTempWindow->setObjectName(QStringLiteral("txtTempWindow"));
    txtTempWindow->setAccessibleName(QStringLiteral("Temporary text"));
    txtTempWindow->installEventFilter(this);
    // Tab goes on to the buttons, as in every text box of the program.
    platform::tabMovesFocus(txtTempWindow);

    // Made in the order of the row, left to right, which is also the tab order.
    const int order[3] = {1, 2, 0};
    // Indexed by button number, not by place in the row: the order 1, 2, 0 makes Copy, Select All,
    // Close.
    const char* captions[3] = {"Cl&ose", "&Copy", "Select &All"};
    for (const int i : order) {
        cmdTemp[i] = new QPushButton(QString::fromLatin1(captions[i]), this);
        cmdTemp[i]->setObjectName(QStringLiteral("cmdTemp_%1").arg(i));
        connect(cmdTemp[i], &QPushButton::clicked, this, [this, i] { cmdTemp_Click(i); });
    }
    cmdTemp[1]->setDefault(true);
    platform::setTabChain({txtTempWindow, cmdTemp[1], cmdTemp[2], cmdTemp[0]});
    layOut();

    ScreenSetup(pageText);
    txtTempWindow->setFocus();
}

// Runs once, from the constructor, so a later change of the display settings does not reach an
// open window.
void frmTempWindow::ScreenSetup(const QString& pageText)
{
    app::CenterForm(this);
    const core::DisplaySettings& s = core::readerSettings().display();
    txtTempWindow->setFont(platform::displayFont(txtTempWindow->font(), s));
    txtTempWindow->setText(pageText);
}

void frmTempWindow::cmdTemp_Click(int index)
{
    switch (index) {
    case 0:
        close();
        break;
    case 1: {
        const QString selected = txtTempWindow->selText();
        if (selected.size() > 1) {
            QClipboard* clipboard = QApplication::clipboard();
            clipboard->clear();
            clipboard->setText(selected);
        } else {
            platform::showMessage(this, QStringLiteral("Please highlight some test first"), core::kAppTitle,
                                  platform::Icon::Information);
        }
        break;
    }
    case 2:
        // The focus goes back to the text so that the next key, such as Ctrl+C, acts on the
        // selection.
        txtTempWindow->setFocus();
        txtTempWindow->selectAll();
        break;
    default:
        break;
    }
}

bool frmTempWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter belongs to the default button even in the text box; with Shift or Ctrl it still
    // breaks the line.
    if (watched == txtTempWindow && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Enter on the number pad carries KeypadModifier, which is masked out so that both Enter
        // keys count as plain. Returning true keeps the key from the box, so no line break is
        // added.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            cmdTemp[1]->click();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & Qt::ControlModifier)) {
            // textCursor() returns a copy, but inserting through it still changes the box's
            // document. Shift+Enter without Ctrl matches neither test and is left to the box.
            txtTempWindow->textCursor().insertBlock();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmTempWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    layOut();
}

void frmTempWindow::layOut()
{
    // The button row keeps to the bottom of the window; the text takes what is left above it,
    // up to its design size, so that a thick frame never hides the buttons.
    const double innerHeight = platform::pixelsToTwips(height());
    // With 5100 twips inside, the row starts at 4665 and the text gets its full 4575. With 4700
    // the row moves up to 4265 and the text shrinks to 4205. The lower bounds of zero keep a very
    // small window from giving negative values.
    const double rowTop = qMax(0.0, innerHeight - kButtonHeight - kGap);
    const double textHeight = qMax(0.0, qMin(kTextHeight, rowTop - kGap));
    txtTempWindow->setGeometry(0, 0, platform::twipsToPixels(kTextWidth), platform::twipsToPixels(textHeight));
    // Left edges of 120, 1335 and 2550, so the row does not spread with the window. The order in
    // row must match the tab chain set in the constructor.
    const double lefts[3] = {120, 120 + kButtonWidth + 120, 120 + 2 * (kButtonWidth + 120)};
    const int row[3] = {1, 2, 0};
    for (int k = 0; k < 3; ++k) {
        cmdTemp[row[k]]->setGeometry(platform::twipsToPixels(lefts[k]), platform::twipsToPixels(rowTop),
                                     platform::twipsToPixels(kButtonWidth), platform::twipsToPixels(kButtonHeight));
    }
}
