#include "gui/commands/frmAbout.h"

#include "gui/app/startup.h"
#include "core/notice.h"
#include "gui/platform/keep_in_front.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"
#include "velathra_version.h"

#include <QLabel>
#include <QPushButton>

namespace {
constexpr double kWidth = 4680;
// Taller than the title alone needs: the version and the licence stand below it.
constexpr double kHeight = 2580;
}  // namespace

frmAbout::frmAbout(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About..."));
    setModal(false);
    platform::useDialogFont(this);
    resize(platform::twipsToPixels(kWidth), platform::twipsToPixels(kHeight));

    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setGeometry(platform::twipsToPixels(120), platform::twipsToPixels(240),
                          platform::twipsToPixels(kWidth - 240), platform::twipsToPixels(495));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(15.75);
    lblTitle->setFont(f);
    QPalette p = lblTitle->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 255));
    lblTitle->setPalette(p);

    lblVersion = new QLabel(QStringLiteral("Version ") + QLatin1String(velathra::kVersion), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(platform::twipsToPixels(120), platform::twipsToPixels(840),
                            platform::twipsToPixels(kWidth - 240), platform::twipsToPixels(255));
    lblVersion->setAlignment(Qt::AlignCenter);

    lblLicense = new QLabel(QStringLiteral("Licensed under the GNU General Public License, version 3 or later."), this);
    lblLicense->setObjectName(QStringLiteral("lblLicense"));
    lblLicense->setGeometry(platform::twipsToPixels(120), platform::twipsToPixels(1155),
                            platform::twipsToPixels(kWidth - 240), platform::twipsToPixels(510));
    lblLicense->setAlignment(Qt::AlignCenter);
    lblLicense->setWordWrap(true);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setGeometry(platform::twipsToPixels((kWidth - 1215) / 2), platform::twipsToPixels(1860),
                          platform::twipsToPixels(1215), platform::twipsToPixels(375));
    // The cancel button: Esc rejects the dialog, which closes it as the button does.
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::reject);

    // Another window of the program chosen closes the box; another program taking the activation
    // does not, nor does an open list.
    new platform::KeepInFront(this, {/*modalWindows=*/false, /*popups=*/true, /*otherKeepers=*/false}, {},
                              [this] { reject(); });

    // Load
    app::CenterForm(this);
    lblTitle->setText(core::kBookTitle + QStringLiteral(": ") + QStringLiteral("Study Tool"));
}
