#include "gui/app/frmSplash.h"

#include "gui/app/startup.h"
#include "core/notice.h"
#include "gui/platform/window_fonts.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The picture is drawn rather than shipped: a dawn-coloured band with a rising sun.
QPixmap splashPicture()
{
    QPixmap pixmap(360, 160);
    QPainter p(&pixmap);
    QLinearGradient sky(0, 0, 0, 160);
    sky.setColorAt(0, QColor(20, 40, 110));
    sky.setColorAt(1, QColor(240, 170, 90));
    p.fillRect(pixmap.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(255, 230, 150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint(180, 170), 70, 70);
    return pixmap;
}
}  // namespace

frmSplash::frmSplash(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(core::kBookTitle);
    platform::useDialogFont(this);
    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setPixmap(splashPicture());
    lblTitle = new QLabel(this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Times New Roman"));
    f.setPointSizeF(20);
    f.setBold(true);
    lblTitle->setFont(f);
    Command1 = new QPushButton(this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setText(QStringLiteral("Loading..."));
    Command1->setFlat(true);
    Command1->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Picture1);
    layout->addWidget(lblTitle);
    layout->addWidget(Command1);
    adjustSize();

    // Load: centred, with the book title.
    app::CenterForm(this);
    lblTitle->setText(core::kBookTitle);
}
