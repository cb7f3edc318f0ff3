// The windows at a desktop whose font is much larger than the one the designs are measured for,
// set as a reader's desktop sets it: a platform theme (qt6ct) with its own font and its own
// style, and in a second run of this test a larger font still at a higher font dpi (QT_FONT_DPI). Every caption
// must still fit its control, and every control placed in a frame must lie inside the frame,
// below its title.
//
// VELATHRA_RENDER_DIR, when set, names a folder that receives a picture of each window.

#include "gui/app/frmSplash.h"
#include "core/reader_settings.h"
#include "gui/feast/frmFeast.h"
#include "gui/platform/program_style.h"
#include "gui/platform/window_fonts.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QtTest>
#include <qdrawutil.h>

#include <memory>

using namespace testing;

namespace {

// The desktop's font size: 18 points, or VELATHRA_DESKTOP_POINTS.
const int kDesktopPoints = qEnvironmentVariableIsSet("VELATHRA_DESKTOP_POINTS")
                               ? qEnvironmentVariableIntValue("VELATHRA_DESKTOP_POINTS")
                               : 18;
QString g_desktopStyle;  // the style the desktop chose, before the program put its own

const char* const kWindows[] = {"frmMain",       "frmSplash",         "frmQuery",      "frmHeaders",
                                "frmNoteSearch", "frmGoto",           "frmTempWindow", "frmoptions",
                                "frmAbout",      "frmAddBookMark",    "frmBookMark",   "frmFeast",
                                "frmFeastSelect", "frmAllNotes",      "frmReadingPlan", "PrintPreviewDialog"};

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QString describe(const QSize& need, const QSize& room)
{
    return QStringLiteral("needs %1x%2, has %3x%4").arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height());
}

bool fits(const QSize& need, const QSize& room)
{
    return need.width() <= room.width() && need.height() <= room.height();
}

QStyleOptionGroupBox groupBoxOption(const QGroupBox* box)
{
    QStyleOptionGroupBox opt;
    opt.initFrom(box);
    opt.text = box->title();
    opt.lineWidth = 1;
    opt.midLineWidth = 0;
    opt.textAlignment = box->alignment();
    opt.subControls = QStyle::SC_GroupBoxFrame | (box->title().isEmpty() ? QStyle::SC_None : QStyle::SC_GroupBoxLabel);
    opt.features = box->isFlat() ? QStyleOptionFrame::Flat : QStyleOptionFrame::None;
    return opt;
}

// What is wrong with the caption of one control; empty when it fits.
QStringList misfits(QWidget* c)
{
    QStringList found;
    const QString name = nameOf(c);
    QStyle* style = c->style();
    const QFontMetrics fm = c->fontMetrics();

    if (auto* box = qobject_cast<QGroupBox*>(c)) {
        const QStyleOptionGroupBox opt = groupBoxOption(box);
        const QRect label = style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, box);
        if (!box->title().isEmpty()) {
            const QSize text = fm.size(Qt::TextShowMnemonic, box->title());
            if (!fits(text, label.size()) || !box->rect().contains(label))
                found << QStringLiteral("%1: title \"%2\" %3 at %4,%5 in a frame %6 wide")
                             .arg(name, box->title(), describe(text, label.size()))
                             .arg(label.left()).arg(label.top()).arg(box->width());
        }
        // Inside the line of the frame (two pixels wide), and clear of the title.
        const QRect inner =
            style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, box).adjusted(2, 2, -2, -2);
        for (QWidget* child : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (!child->isVisibleTo(box) || child->geometry().right() < 0)  // hidden, or out of sight
                continue;
            if (!inner.contains(child->geometry()) || child->geometry().intersects(label))
                found << QStringLiteral("%1: not inside its frame %2 (at %3,%4 %5x%6; inside is %7,%8 %9x%10)")
                             .arg(nameOf(child), name)
                             .arg(child->x()).arg(child->y()).arg(child->width()).arg(child->height())
                             .arg(inner.x()).arg(inner.y()).arg(inner.width()).arg(inner.height());
        }
        return found;
    }

    if (auto* button = qobject_cast<QAbstractButton*>(c); button && !button->text().isEmpty()) {
        QRect room;
        if (auto* tool = qobject_cast<QToolButton*>(button)) {
            const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tool);
            room = tool->rect().adjusted(frame, frame, -frame, -frame);
        } else {
            QStyleOptionButton opt;
            opt.initFrom(button);
            opt.text = button->text();
            QStyle::SubElement contents = QStyle::SE_PushButtonContents;
            if (qobject_cast<QRadioButton*>(button))
                contents = QStyle::SE_RadioButtonContents;
            else if (qobject_cast<QCheckBox*>(button))
                contents = QStyle::SE_CheckBoxContents;
            else if (auto* push = qobject_cast<QPushButton*>(button)) {
                if (push->isDefault())
                    opt.features |= QStyleOptionButton::DefaultButton;
                if (push->autoDefault())
                    opt.features |= QStyleOptionButton::AutoDefaultButton;
            }
            room = style->subElementRect(contents, &opt, button);
        }
        // Across, the caption stays inside the button's frame; a line as high as the whole button
        // still shows whole.
        room.setTop(0);
        room.setBottom(button->height() - 1);
        const QSize text = fm.size(Qt::TextShowMnemonic, button->text());
        if (!fits(text, room.size()))
            found << QStringLiteral("%1: caption \"%2\" %3").arg(name, button->text(), describe(text, room.size()));
        return found;
    }

    if (auto* label = qobject_cast<QLabel*>(c); label && !label->text().isEmpty()) {
        const QSize room = label->contentsRect().size();
        const QSize need = label->wordWrap() ? QSize(room.width(), label->heightForWidth(label->width()))
                                             : label->sizeHint();
        if (!fits(need, label->size()))
            found << QStringLiteral("%1: text \"%2\" %3").arg(name, label->text(), describe(need, label->size()));
        return found;
    }

    if (auto* combo = qobject_cast<QComboBox*>(c)) {
        QStyleOptionComboBox opt;
        opt.initFrom(combo);
        opt.editable = combo->isEditable();
        opt.subControls = QStyle::SC_All;
        const QRect field = style->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, combo);
        for (int i = 0; i < combo->count(); ++i) {
            const QSize text = fm.size(Qt::TextSingleLine, combo->itemText(i));
            if (!fits(text, field.size())) {
                found << QStringLiteral("%1: entry \"%2\" %3").arg(name, combo->itemText(i), describe(text, field.size()));
                break;
            }
        }
        return found;
    }

    if (auto* edit = qobject_cast<QLineEdit*>(c); edit && edit->parentWidget() && !qobject_cast<QComboBox*>(edit->parentWidget())) {
        // A line of text (the box's own, or a line as high as the font's when it is empty) inside
        // the box's frame.
        const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
        const QSize room = edit->rect().adjusted(frame + 2, frame, -frame - 2, -frame).size();
        const QSize text = edit->text().isEmpty() ? QSize(0, fm.height()) : fm.size(Qt::TextSingleLine, edit->text());
        if (!fits(text, room))
            found << QStringLiteral("%1: text \"%2\" %3").arg(name, edit->text(), describe(text, room));
    }
    return found;
}

QStringList windowMisfits(QWidget* window)
{
    QStringList found;
    for (QWidget* c : window->findChildren<QWidget*>()) {
        if (c->isWindow() || !c->isVisibleTo(window))
            continue;
        found << misfits(c);
    }
    return found;
}

}  // namespace

class TestWindowFonts : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    std::unique_ptr<frmMain> m_main;

    QWidget* open(const QString& window)
    {
        if (window == QLatin1String("frmSplash")) {
            auto* splash = new frmSplash;
            splash->setAttribute(Qt::WA_DeleteOnClose);
            splash->show();
            return splash;
        }
        QWidget* w = openProgramWindow(*m_main, window);
        if (auto* wizard = qobject_cast<frmFeast*>(w)) {
            // Every step's panel at once: they share one place, and each is checked on its own.
            for (QGroupBox* panel : wizard->famFeast)
                panel->show();
        }
        return w;
    }

private slots:
    void initTestCase()
    {
        // The desktop really is the large one: the theme's font is the application's and its
        // style was chosen, until the program put its own style in its place.
        QVERIFY2(QApplication::font().pointSize() == kDesktopPoints,
                 qPrintable(QStringLiteral("the desktop font did not take effect (is qt6ct installed?): ")
                            + QApplication::font().toString()));
        QVERIFY2(g_desktopStyle != QLatin1String("velathra"), qPrintable(g_desktopStyle));
        QVERIFY(qobject_cast<platform::ProgramStyle*>(QApplication::style()));

        m_ui = std::make_unique<ScriptedServices>();
        frmMain::setEndProgramHook([] {});
        makeFixtureBook(workBookPath(), simpleRows(12));
    }

    void init()
    {
        m_main = startMainWindow([] {
            // Every bookmark row in use, with the longest labels a slot shows.
            core::BookmarkSlots marks = core::readerSettings().bookmarkSlots();
            for (int s = 0; s < 9; ++s)
                marks[size_t(s)] = {QStringLiteral("Mark %1").arg(s), QStringLiteral("237"), QStringLiteral("320"),
                                    QString::number(s + 1)};
            core::readerSettings().setBookmarkSlots(marks);
        });
        QVERIFY(m_main);
        QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    }

    void cleanup()
    {
        closeOtherWindows(m_main.get());
        m_main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void captionsFit_data()
    {
        QTest::addColumn<QString>("window");
        for (const char* w : kWindows)
            QTest::newRow(w) << QString::fromLatin1(w);
    }

    void captionsFit()
    {
        QFETCH(QString, window);
        QWidget* w = open(window);
        QVERIFY2(w, qPrintable(window));
        QVERIFY(QTest::qWaitForWindowExposed(w));

        const QString renderDir = qEnvironmentVariable("VELATHRA_RENDER_DIR");
        if (!renderDir.isEmpty() && QDir().mkpath(renderDir))
            w->grab().save(renderDir + QLatin1Char('/') + window + QStringLiteral(".png"));

        const QStringList found = windowMisfits(w);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // Every control of a window draws in the dialog font unless it was given a font of its own
    // (the page, the note, a sample or a title in the book's font): none is left with the
    // desktop's.
    void windowsDrawInTheDialogFont_data() { captionsFit_data(); }
    void windowsDrawInTheDialogFont()
    {
        QFETCH(QString, window);
        QWidget* w = open(window);
        QVERIFY2(w, qPrintable(window));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The reading window's menu bar keeps the desktop's font, as the menus do.
        QWidget* designed = w == m_main.get() ? m_main->client : w;
        const QFont dialog = platform::dialogFont();
        QList<QWidget*> controls = designed->findChildren<QWidget*>();
        controls << designed;
        QStringList found;
        for (QWidget* c : std::as_const(controls)) {
            if (c->isWindow() && c != designed)
                continue;
            const QWidget* chosen = c;
            while (chosen != designed && !chosen->testAttribute(Qt::WA_SetFont))
                chosen = chosen->parentWidget();
            if (chosen != designed)
                continue;
            if (c->font().family() != dialog.family() || c->font().pointSize() != dialog.pointSize())
                found << QStringLiteral("%1: %2").arg(nameOf(c), c->font().toString());
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }

    // The designed controls draw in the dialog font, not in the desktop's; the menus, which size
    // themselves, keep the desktop's.
    void controlsKeepTheDialogFont()
    {
        const QFont dialog = platform::dialogFont();
        for (QWidget* c : {static_cast<QWidget*>(m_main->txtFind), static_cast<QWidget*>(m_main->cmdFind[1]),
                           static_cast<QWidget*>(m_main->famMove), static_cast<QWidget*>(m_main->cmbGoto)}) {
            QCOMPARE(c->font().family(), dialog.family());
            QCOMPARE(c->font().pointSize(), dialog.pointSize());
        }
        QCOMPARE(m_main->mnuMain[0]->font().pointSize(), kDesktopPoints);
    }

    // Menus that do not fit the window's width move behind the menu bar's extension button, which
    // shows the style's own icon (the program's style makes it only once it is drawn).
    void menusThatDoNotFitGoBehindTheExtensionButton()
    {
        m_main->resize(160, m_main->height());
        auto* extension = m_main->menuBar()->findChild<QToolButton*>(QStringLiteral("qt_menubar_ext_button"));
        QVERIFY(extension);
        QTRY_VERIFY(extension->isVisible());
        const auto* style = qobject_cast<platform::ProgramStyle*>(QApplication::style());
        QVERIFY(style);
        const QIcon own = style->baseStyle()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr,
                                                         m_main->menuBar());
        const QSize size = extension->iconSize();
        QVERIFY(!extension->icon().isNull());
        QCOMPARE(extension->icon().actualSize(size), own.actualSize(size));
        const QImage shown = extension->icon().pixmap(size).toImage();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown, own.pixmap(size).toImage());
    }

    // A frame's etched line is drawn by the program's style pixel for pixel as Qt's own
    // qDrawShadeRect draws it, broken where the title stands, on frames of every size and in a
    // translucent palette too (where a pixel drawn twice would show).
    void framesDrawTheirLineAsQtDoes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("alpha");

        QTest::newRow("too small for the lines to stay apart") << QSize(4, 4) << QString() << 255;
        QTest::newRow("smallest drawn by the style itself") << QSize(5, 5) << QString() << 255;
        QTest::newRow("narrow and tall") << QSize(5, 300) << QString() << 255;
        QTest::newRow("with a title") << QSize(120, 60) << QStringLiteral("Query") << 255;
        QTest::newRow("the reading area's size") << QSize(1880, 900) << QString() << 255;
        QTest::newRow("large, titled, translucent") << QSize(1500, 700) << QStringLiteral("Text to look for") << 128;
    }

    void framesDrawTheirLineAsQtDoes()
    {
        QFETCH(QSize, size);
        QFETCH(QString, title);
        QFETCH(int, alpha);
        const QStyle* style = QApplication::style();
        QVERIFY(qobject_cast<const platform::ProgramStyle*>(style));

        QGroupBox box(title);
        box.resize(size);
        QStyleOptionGroupBox opt = groupBoxOption(&box);
        opt.subControls = QStyle::SC_GroupBoxFrame;  // the line alone: the title's text is not compared
        opt.palette.setColor(QPalette::Dark, QColor(40, 60, 90, alpha));
        opt.palette.setColor(QPalette::Light, QColor(230, 220, 200, alpha));

        QImage drawn(size + QSize(8, 8), QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::white);
        QImage expected = drawn;
        {
            QPainter painter(&drawn);
            painter.translate(4, 4);
            style->drawComplexControl(QStyle::CC_GroupBox, &opt, &painter, &box);
        }
        {
            QPainter painter(&expected);
            painter.translate(4, 4);
            QRegion region(opt.rect);
            if (!title.isEmpty())
                region -= style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, &box);
            painter.setClipRegion(region);
            qDrawShadeRect(&painter, style->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxFrame, &box),
                           opt.palette, true, 1, 0);
        }
        QVERIFY(drawn != QImage(drawn.size(), drawn.format()));
        QCOMPARE(drawn, expected);
    }
};

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const testing::TestEnvironment& env = testing::TestEnvironment::instance();
    // A desktop with a large serif font and another style, through the platform theme.
    QDir().mkpath(env.configHome() + QStringLiteral("/qt6ct"));
    QFile conf(env.configHome() + QStringLiteral("/qt6ct/qt6ct.conf"));
    const QByteArray points = QByteArray::number(kDesktopPoints);
    if (!conf.open(QIODevice::WriteOnly)
        || conf.write("[Appearance]\nstyle=Windows\ncustom_palette=false\n\n[Fonts]\ngeneral=\"DejaVu Serif," + points
                      + ",-1,5,50,0,0,0,0,0\"\nfixed=\"DejaVu Sans Mono," + points + ",-1,5,50,0,0,0,0,0\"\n")
               < 0)
        qFatal("cannot write the desktop's theme settings");
    conf.close();
    qputenv("QT_QPA_PLATFORMTHEME", "qt6ct");
    QApplication app(argc, argv);
    g_desktopStyle = QApplication::style()->name();
    platform::useProgramStyle(app);
    TestWindowFonts tc;
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_window_fonts.moc"
