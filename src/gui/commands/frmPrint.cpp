#include "gui/commands/frmPrint.h"

#include "gui/commands/printing.h"
#include "gui/platform/text_box.h"
#include "gui/platform/units.h"

#include <QEvent>

namespace {
constexpr double kOuterWidth = 11400;
constexpr double kOuterHeight = 8775;
}  // namespace

frmPrint::frmPrint(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmPrint"));
    setWindowTitle(QStringLiteral("Print"));
    // Printing must not take the activation from the window that asked for it: some of the
    // program's windows answer a lost activation by closing or by taking it back.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowFlag(Qt::WindowDoesNotAcceptFocus);
    resize(platform::twipsToPixels(kOuterWidth), platform::twipsToPixels(kOuterHeight));
    platform::fitOuterSizeWhenShown(this, kOuterWidth, kOuterHeight);

    txtPrint = new platform::TextBox(this);
    txtPrint->setObjectName(QStringLiteral("txtPrint"));
    txtPrint->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtPrint->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtPrint->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    txtPrint->setReadOnly(true);
    txtPrint->setFocusPolicy(Qt::NoFocus);
    txtPrint->setFont(commands::printFont());
    txtPrint->setGeometry(platform::twipsToPixels(commands::kPrintBoxLeft),
                          platform::twipsToPixels(commands::kPrintBoxTop),
                          platform::twipsToPixels(commands::kPrintBoxWidth),
                          platform::twipsToPixels(commands::kPrintBoxHeight));
}

