/*
 * Builds the frameless start-up window and hands out the callbacks through which a book conversion
 * reports to it. The constructor stacks a drawn picture, the title, a flat button used as a
 * caption and a hidden conversion row, then centres the window. conversionWatch() returns three
 * closures: one shows the hidden row, one reads the flag that the Cancel button sets, one hides
 * the row again. The flag is only polled, so a press takes effect when the conversion next asks,
 * and the press itself can arrive only while events are being processed.
 */
#include "gui/app/frmSplash.h"

#include "gui/app/startup.h"
#include "core/notice.h"
#include "gui/platform/window_fonts.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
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
    // The centre lies 10 pixels below the 160-pixel picture, so with a radius of 70 the disc
    // starts at y = 100 and only its upper 60 pixels show, as a sun at the horizon.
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
    lblConverting = new QLabel(this);
    lblConverting->setObjectName(QStringLiteral("lblConverting"));
    lblConverting->setAlignment(Qt::AlignCenter);
    lblConverting->setWordWrap(true);
    lblConverting->hide();
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->hide();
    // A press stops nothing by itself; the button then stays disabled until the next started
    // callback enables it.
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        m_cancelled = true;
        cmdCancel->setEnabled(false);
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Picture1);
    layout->addWidget(lblTitle);
    layout->addWidget(Command1);
    layout->addWidget(lblConverting);
    layout->addWidget(cmdCancel, 0, Qt::AlignHCenter);
    adjustSize();

    // Load: centred, with the book title.
    app::CenterForm(this);
    lblTitle->setText(core::kBookTitle);
}

core::ConversionWatch frmSplash::conversionWatch()
{
    // The closures may outlive the window, so they hold a pointer that turns null with it: started
    // and ended then do nothing, and cancelled answers false.
    const QPointer<frmSplash> self(this);
    core::ConversionWatch watch;
    watch.started = [self](const QString& file) {
        if (!self)
            return;
        self->lblConverting->setText(QStringLiteral("Converting ") + QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()) +
                                     QStringLiteral("..."));
        self->lblConverting->show();
        self->cmdCancel->show();
        self->cmdCancel->setEnabled(true);
        // Forgets a press from an earlier conversion, which would otherwise cancel this one as
        // well.
        self->m_cancelled = false;
        // The shown row makes the window taller, and CenterForm works from the current size, so
        // resizing comes first.
        self->adjustSize();
        app::CenterForm(self);
    };
    watch.cancelled = [self] { return self && self->m_cancelled; };
    watch.ended = [self] {
        if (!self)
            return;
        self->lblConverting->hide();
        self->cmdCancel->hide();
    };
    return watch;
}
