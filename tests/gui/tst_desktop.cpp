// The reading window's desktop manners: zoom with the keys and the mouse wheel, the Font Size
// menu's check mark following it and the size kept; Ctrl+Q as Exit; the colour presets and the
// settings they keep; dropped files; the icon; the reader's guide window; Qt's own translations.

#include "core/reader_settings.h"
#include "core/settings.h"
#include "gui/app/desktop_identity.h"
#include "gui/commands/frmGuide.h"
#include "gui/commands/frmoptions.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSettings>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextTable>
#include <QTranslator>
#include <QUrl>
#include <QWheelEvent>
#include <QtTest>

#include <algorithm>
#include <cstdlib>

using namespace testing;

namespace {

// The Font Size item checked, -1 for none (more than one checked counts as 99).
int checkedFontItem(const frmMain* w)
{
    int checked = -1;
    for (int i = 0; i < 5; ++i) {
        if (w->mnuFont[i]->isChecked())
            checked = checked == -1 ? i : 99;
    }
    return checked;
}

void wheel(QWidget* viewport, int delta, Qt::KeyboardModifiers modifiers)
{
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

// Every key of the [Settings] group of the settings file, with its value, as it was written.
QMap<QString, QString> storedSettings()
{
    QSettings file(TestEnvironment::instance().settingsFile(), QSettings::IniFormat);
    file.beginGroup(QStringLiteral("Settings"));
    QMap<QString, QString> keys;
    for (const QString& key : file.childKeys())
        keys.insert(key.toLower(), file.value(key).toString());
    return keys;
}

// A drag of a file onto a widget, as a file manager sends it: the file's URL, and the same as
// plain text.
bool dropFile(QWidget* target, const QString& path)
{
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(path)});
    mime.setText(QUrl::fromLocalFile(path).toString());
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

QString otherFile(const QString& name)
{
    const QString folder = TestEnvironment::instance().root() + QStringLiteral("/elsewhere");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

frmGuide* openGuide(frmMain* w)
{
    w->activateWindow();
    QTest::keyClick(w->txtMain, Qt::Key_F1);
    return qobject_cast<frmGuide*>(w->openWindow(QStringLiteral("frmGuide")));
}

// The place of the first character that links to href.
int linkPosition(const QTextDocument* document, const QString& href)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorHref() == href)
                return it.fragment().position();
        }
    }
    return -1;
}

}  // namespace

class TestDesktop : public ReadingWindowTest {
    Q_OBJECT

private slots:
    void init() { ReadingWindowTest::init(); }
    void cleanup()
    {
        closeOtherWindows(m_window.get());
        ReadingWindowTest::cleanup();
    }

    // The steps, from a size the menu, the options or the stored settings gave; "menuN" chooses
    // item N of the Font Size menu as the reader does. The keys go to the note pane, which must
    // not take them as typing.
    void zoomKeys_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("checked");
        QTest::newRow("one step in") << 12 << QStringList{"Ctrl++"} << 14 << 1;
        QTest::newRow("Ctrl+= as Ctrl++") << 12 << QStringList{"Ctrl+=", "Ctrl+="} << 16 << -1;
        QTest::newRow("out to Small") << 12 << QStringList{"Ctrl+-", "Ctrl+-"} << 10 << 0;
        QTest::newRow("from between the steps") << 13 << QStringList{"Ctrl++"} << 14 << 1;
        QTest::newRow("down from between") << 13 << QStringList{"Ctrl+-"} << 12 << -1;
        QTest::newRow("stops at 72") << 48 << QStringList{"Ctrl++", "Ctrl++", "Ctrl++", "Ctrl++"} << 72 << -1;
        QTest::newRow("stops at 8") << 10 << QStringList{"Ctrl+-", "Ctrl+-", "Ctrl+-"} << 8 << -1;
        QTest::newRow("Ctrl+0 back to the stored size") << 17 << QStringList{"Ctrl++", "Ctrl++", "Ctrl+0"} << 17 << 2;
        QTest::newRow("Ctrl+0 without zoom changes nothing") << 14 << QStringList{"Ctrl+0"} << 14 << -1;
        QTest::newRow("Ctrl+0 back to the menu's choice")
            << 12 << QStringList{"Ctrl++", "menu3", "Ctrl++", "Ctrl++", "Ctrl+0"} << 24 << 3;
        QTest::newRow("a menu choice after the zoom stands")
            << 12 << QStringList{"Ctrl++", "menu4", "Ctrl+0"} << 30 << 4;
    }
    void zoomKeys()
    {
        QFETCH(int, start);
        QFETCH(QStringList, keys);
        QFETCH(int, size);
        QFETCH(int, checked);
        makeFixtureBook(workBookPath(), simpleRows(12));
        frmMain* w = m_window.open(ReadingWindow::Wait::Active,
                                   [start] { core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.FontSize = qint16(start); }); });
        QVERIFY(w);
        const QString page = w->txtMain->text();
        w->txtNote->setFocus();
        for (const QString& key : keys) {
            if (key.startsWith(QLatin1String("menu")))
                w->mnuFont[key.mid(4).toInt()]->trigger();
            else
                QTest::keySequence(w->txtNote, QKeySequence(key));
        }
        QCOMPARE(core::readerSettings().display().FontSize, qint16(size));
        QCOMPARE(w->txtMain->font().pointSize(), size);
        QCOMPARE(w->txtNote->font().pointSize(), size);
        QCOMPARE(checkedFontItem(w), checked);
        QCOMPARE(w->txtNote->text(), QString());
        QCOMPARE(w->txtMain->text(), page);
    }

    // The size the zoom reached is kept as a menu choice is: stored at the end, in force at the
    // next start, where (as at every start) no Font Size item is checked.
    void zoomedSizeKept()
    {
        QVERIFY(openOn(simpleRows(12)));
        QTest::keySequence(m_window->txtMain, QKeySequence(QStringLiteral("Ctrl++")));
        QTest::keySequence(m_window->txtMain, QKeySequence(QStringLiteral("Ctrl++")));
        QCOMPARE(checkedFontItem(m_window.get()), -1);
        frmMain* w = m_window.restart();
        QVERIFY(w);
        QCOMPARE(storedSettings().value(QStringLiteral("fontsize")), QStringLiteral("16"));
        QCOMPARE(core::readerSettings().display().FontSize, qint16(16));
        QCOMPARE(w->txtMain->font().pointSize(), 16);
        QCOMPARE(checkedFontItem(w), -1);
        // Ctrl+0 goes back to the size the run started with, which is now 16.
        QTest::keySequence(w->txtMain, QKeySequence(QStringLiteral("Ctrl+-")));
        QTest::keySequence(w->txtMain, QKeySequence(QStringLiteral("Ctrl+0")));
        QCOMPARE(core::readerSettings().display().FontSize, qint16(16));
    }

    // Ctrl and the wheel over the page or the note pane: a step a notch, finer wheels adding up;
    // the wheel without Ctrl leaves the size alone.
    void wheelZoom_data()
    {
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<bool>("control");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("checked");
        QTest::newRow("page, a notch up") << "page" << QList<int>{120} << true << 14 << 1;
        QTest::newRow("note, two notches down") << "note" << QList<int>{-120, -120} << true << 10 << 0;
        QTest::newRow("note, half notches") << "note" << QList<int>{60, 30, 30, 60} << true << 14 << 1;
        QTest::newRow("page, without Ctrl") << "page" << QList<int>{120, 120} << false << 12 << -1;
    }
    void wheelZoom()
    {
        QFETCH(QString, pane);
        QFETCH(QList<int>, deltas);
        QFETCH(bool, control);
        QFETCH(int, size);
        QFETCH(int, checked);
        frmMain* w = openOn(simpleRows(40));
        QVERIFY(w);
        platform::TextBox* box = pane == QLatin1String("page") ? w->txtMain : w->txtNote;
        for (int delta : deltas)
            wheel(box->viewport(), delta, control ? Qt::ControlModifier : Qt::NoModifier);
        QCOMPARE(core::readerSettings().display().FontSize, qint16(size));
        QCOMPARE(box->font().pointSize(), size);
        QCOMPARE(checkedFontItem(w), checked);
    }

    // Ctrl+Q from the note pane ends the program as Exit does: the note typed is written, the
    // settings are saved, and the program's end is asked for.
    void ctrlQEndsAsExit()
    {
        QVERIFY(openOn(simpleRows(12)));
        int ends = 0;
        frmMain::setEndProgramHook([&ends] { ++ends; });
        m_window->txtNote->setFocus();
        QTest::keyClicks(m_window->txtNote, QStringLiteral("Typed before Ctrl+Q"));
        QVERIFY(!QFile::exists(TestEnvironment::instance().settingsFile()));
        QTest::keySequence(m_window->txtNote, QKeySequence(QStringLiteral("Ctrl+Q")));
        QCOMPARE(ends, 1);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(readField(workBookPath(), 1, QStringLiteral("note")).toString(), QStringLiteral("Typed before Ctrl+Q"));
        QVERIFY(QFile::exists(TestEnvironment::instance().settingsFile()));
        QCOMPARE(m_window->txtNote->text(), QStringLiteral("Typed before Ctrl+Q"));
    }

    // Each preset sets the colours as the options dialog would: the same settings in force, the
    // same boxes' colours, and the same keys with the same values in the settings file; the
    // check mark is on the preset in use, and on none once the options chose another colour.
    void colourPresets_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("fore");
        QTest::addColumn<int>("back");
        QTest::newRow("paper") << "mnuColoursPaper" << 0x000000 << 0xFFFFFF;
        QTest::newRow("night") << "mnuColoursNight" << 0xE0E0E0 << 0x1E1E1E;
        QTest::newRow("sepia") << "mnuColoursSepia" << 0x36465B << 0xD8ECF4;
        QTest::newRow("book, the program's own") << "mnuColoursBook" << 0xFFFFFF << 0xFF0000;
    }
    void colourPresets()
    {
        QFETCH(QString, item);
        QFETCH(int, fore);
        QFETCH(int, back);

        // Through the options dialog.
        QVERIFY(openOn(simpleRows(12)));
        auto* options = qobject_cast<frmoptions*>(openProgramWindow(*m_window.get(), QStringLiteral("frmoptions")));
        QVERIFY(options);
        m_ui->colorAnswers.enqueue(fore);
        options->cmdColor->click();
        m_ui->colorAnswers.enqueue(back);
        options->cmdBackColor->click();
        options->cmdOptions[0]->click();
        QMenu* colours = m_window->findChild<QMenu*>(QStringLiteral("mnuColoursMenu"));
        QVERIFY(colours);
        emit colours->aboutToShow();
        const QList<QAction*> presets = colours->actions();
        QCOMPARE(presets.size(), 4);
        for (QAction* preset : presets)
            QCOMPARE(preset->isChecked(), preset->objectName() == item);
        QVERIFY(m_window.restart());
        const QMap<QString, QString> byOptions = storedSettings();

        // Through the preset, from the settings the options dialog's colours were not given.
        m_window.reset();
        TestEnvironment::instance().clearSettings();
        m_window.open(ReadingWindow::Wait::Active, [] {
            core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.ForeColor = 0x00FF00; });
            core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.BackColor = 0x0000FF; });
        });
        QVERIFY(m_window);
        colours = m_window->findChild<QMenu*>(QStringLiteral("mnuColoursMenu"));
        emit colours->aboutToShow();
        for (QAction* preset : colours->actions())
            QVERIFY2(!preset->isChecked(), qPrintable(preset->objectName()));
        QAction* chosen = m_window->findChild<QAction*>(item);
        QVERIFY(chosen);
        chosen->trigger();
        QCOMPARE(core::readerSettings().display().ForeColor, fore);
        QCOMPARE(core::readerSettings().display().BackColor, back);
        for (platform::TextBox* box : {m_window->txtMain, m_window->txtNote}) {
            QCOMPARE(box->palette().color(QPalette::Text), QColor(fore & 0xFF, (fore >> 8) & 0xFF, (fore >> 16) & 0xFF));
            QCOMPARE(box->palette().color(QPalette::Base), QColor(back & 0xFF, (back >> 8) & 0xFF, (back >> 16) & 0xFF));
        }
        for (QAction* preset : colours->actions())
            QCOMPARE(preset->isChecked(), preset == chosen);
        QVERIFY(m_window.restart());
        QCOMPARE(storedSettings(), byOptions);
        QCOMPARE(byOptions.value(QStringLiteral("forecolor")), QString::number(fore));
        QCOMPARE(byOptions.value(QStringLiteral("backcolor")), QString::number(back));

        // Another colour in the options: no preset is in use.
        options = qobject_cast<frmoptions*>(openProgramWindow(*m_window.get(), QStringLiteral("frmoptions")));
        QVERIFY(options);
        m_ui->colorAnswers.enqueue(0x123456);
        options->cmdColor->click();
        options->cmdOptions[0]->click();
        colours = m_window->findChild<QMenu*>(QStringLiteral("mnuColoursMenu"));
        emit colours->aboutToShow();
        for (QAction* preset : colours->actions())
            QVERIFY2(!preset->isChecked(), qPrintable(preset->objectName()));
    }

    // The menus' additions sit where the design leaves room: Colours last in View, after a
    // separator; the guide in Help before About; the menu arrays keep their items.
    void menuPlaces()
    {
        QVERIFY(openOn(simpleRows(4)));
        const QList<QAction*> view = m_window->mnuMain[2]->actions();
        QVERIFY(view.value(view.size() - 2)->isSeparator());
        QCOMPARE(view.last()->objectName(), QStringLiteral("mnuColours"));
        QCOMPARE(view.last()->text(), QStringLiteral("&Colours"));
        const QList<QAction*> help = m_window->mnuMain[5]->actions();
        QCOMPARE(help.size(), 2);
        QCOMPARE(help[0]->text(), QStringLiteral("&Reader's Guide"));
        QCOMPARE(help[0]->shortcut(), QKeySequence(Qt::Key_F1));
        QCOMPARE(help[1], m_window->mnuHelp);
        QStringList captions;
        for (QAction* a : m_window->findChild<QMenu*>(QStringLiteral("mnuColoursMenu"))->actions())
            captions << a->text();
        QCOMPARE(captions, (QStringList{"&Book (white on blue)", "&Paper (black on white)", "&Night (light on dark)",
                                        "&Sepia"}));
        QCOMPARE(m_window->mnuFile[4]->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_X)});
    }

    // A file dropped onto the page, the note pane or the find box never becomes their text. A
    // book asks first, after the note typed is written; a file that is no book is refused.
    void droppedFiles_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("asked");
        QTest::newRow("book on the note pane") << "note" << "sqlite" << true;
        QTest::newRow("Access book on the note pane") << "note" << "access" << true;
        QTest::newRow("text file on the note pane") << "note" << "text" << false;
        QTest::newRow("book on the page") << "page" << "sqlite" << true;
        QTest::newRow("book on the find box") << "find" << "sqlite" << true;
        QTest::newRow("text file on the window") << "window" << "text" << false;
    }
    void droppedFiles()
    {
        QFETCH(QString, target);
        QFETCH(QString, kind);
        QFETCH(bool, asked);
        QVERIFY(openOn(simpleRows(12)));
        const QString file = otherFile(QStringLiteral("dropped.mdb"));
        QFile::remove(file);
        if (kind == QLatin1String("sqlite"))
            makeFixtureBook(file, simpleRows(3));
        else if (kind == QLatin1String("access"))
            QVERIFY(QFile::copy(qEnvironmentVariable("VELATHRA_ACCESS_FIXTURES") + QStringLiteral("/small-V2000.mdb"), file));
        else
            writeFile(file, "Just some words.\n");
        m_window->txtNote->setFocus();
        QTest::keyClicks(m_window->txtNote, QStringLiteral("My note"));
        const QString page = m_window->txtMain->text();
        QVariant noteWhenAsked;
        m_ui->onMessage = [&](const ShownMessage&) { noteWhenAsked = readField(workBookPath(), 1, QStringLiteral("note")); };
        QWidget* widget = target == QLatin1String("note")   ? m_window->txtNote->viewport()
                          : target == QLatin1String("page") ? m_window->txtMain->viewport()
                          : target == QLatin1String("find") ? static_cast<QWidget*>(m_window->txtFind)
                                                            : static_cast<QWidget*>(m_window.get());
        QCOMPARE(dropFile(widget, file), asked);
        QTest::qWait(50);
        QCOMPARE(m_window->txtNote->text(), QStringLiteral("My note"));
        QCOMPARE(m_window->txtMain->text(), page);
        QCOMPARE(m_window->txtFind->text(), QString());
        if (!asked) {
            QVERIFY(m_ui->messages.isEmpty());
            return;
        }
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("Open this book?\r\n\r\n") + file);
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Question);
        QCOMPARE(m_ui->messages[0].buttons, platform::Buttons::YesNo);
        QCOMPARE(noteWhenAsked.toString(), QStringLiteral("My note"));
        // No: the window goes on with its book.
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->databaseName(), QStringLiteral("korvin.mdb"));
    }

    // The window carries the program's icon, drawn from the picture built into the program when
    // the desktop's theme has none, and so do the program's other windows.
    void windowIcon()
    {
        QApplication::setWindowIcon(QIcon());
        QVERIFY(openOn(simpleRows(4)));
        // Set once the first page has been painted.
        QTRY_VERIFY(!m_window->windowIcon().isNull());
        const QIcon icon = m_window->windowIcon();
        QCOMPARE(QApplication::windowIcon().cacheKey(), icon.cacheKey());
        const QImage picture = icon.pixmap(64, 64).toImage();
        QVERIFY(!picture.isNull());
        int painted = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                painted += qAlpha(picture.pixel(x, y)) > 0;
        QVERIFY2(painted > 64 * 64 / 4, qPrintable(QString::number(painted)));
        QVERIFY(!QIcon(QStringLiteral(":/icons/org.velathra.Velathra.svg")).pixmap(32, 32).isNull());

        // The built-in pictures: one at each size a window icon is given, each as the drawing
        // comes out at that size.
        const QList<int> sides = app::programIconSides();
        QVERIFY(sides.contains(16) && sides.contains(128));
        const QList<QSize> sizes = icon.availableSizes();
        QCOMPARE(sizes.size(), sides.size());
        for (const int side : sides) {
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
            QImageReader reader(QStringLiteral(":/icons/org.velathra.Velathra.svg"));
            reader.setScaledSize(QSize(side, side));
            const QImage drawn = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const QImage shown = icon.pixmap(side, side).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
            QCOMPARE(shown.size(), drawn.size());
            // PNG keeps colours apart from their opacity: a step of rounding either way.
            int worst = 0;
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x) {
                    const QRgb a = shown.pixel(x, y);
                    const QRgb b = drawn.pixel(x, y);
                    worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                      std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            QVERIFY2(worst <= 2, qPrintable(QStringLiteral("%1: %2").arg(side).arg(worst)));
        }
    }

    // A desktop theme that has an icon of the program's id gives the window its picture: the
    // theme's own folders, then the themes it inherits, are searched for it.
    void windowIconFromTheTheme_data()
    {
        QTest::addColumn<QString>("theme");
        // With a drawing (SVG) beside the picture: drawn at the other sizes, never over the picture.
        QTest::addColumn<bool>("drawing");
        QTest::newRow("the theme in force") << QStringLiteral("Reader") << false;
        QTest::newRow("a theme it inherits") << QStringLiteral("Inheriting") << false;
        QTest::newRow("a picture and a drawing") << QStringLiteral("Reader") << true;
    }
    void windowIconFromTheTheme()
    {
        QFETCH(QString, theme);
        QFETCH(bool, drawing);
        const QString base = workFile(QStringLiteral("icons"));
        const QString folder = base + QStringLiteral("/Reader/48x48/apps");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QDir().mkpath(base + QStringLiteral("/Inheriting")));
        const auto write = [](const QString& path, const QByteArray& text) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
        };
        QVERIFY(write(base + QStringLiteral("/Reader/index.theme"),
                      "[Icon Theme]\nName=Reader\nDirectories=48x48/apps,scalable/apps\n\n[48x48/apps]\nSize=48\n\n"
                      "[scalable/apps]\nSize=128\nType=Scalable\n"));
        if (drawing) {
            QVERIFY(QDir().mkpath(base + QStringLiteral("/Reader/scalable/apps")));
            QVERIFY(QFile::copy(QStringLiteral(":/icons/org.velathra.Velathra.svg"),
                                base + QStringLiteral("/Reader/scalable/apps/org.velathra.Velathra.svg")));
        }
        QVERIFY(write(base + QStringLiteral("/Inheriting/index.theme"),
                      "[Icon Theme]\nName=Inheriting\nInherits=Reader\nDirectories=\n"));
        QImage red(48, 48, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(folder + QStringLiteral("/org.velathra.Velathra.png")));
        const QStringList paths = QIcon::themeSearchPaths();
        const QString name = QIcon::themeName();
        const auto restore = qScopeGuard([&] {
            QIcon::setThemeSearchPaths(paths);
            QIcon::setThemeName(name);
        });
        QIcon::setThemeSearchPaths({base});
        QIcon::setThemeName(theme);

        QApplication::setWindowIcon(QIcon());
        QVERIFY(openOn(simpleRows(4)));
        QTRY_VERIFY(!m_window->windowIcon().isNull());
        const QIcon icon = m_window->windowIcon();
        const QImage picture = icon.pixmap(48, 48).toImage();
        QCOMPARE(picture.size(), QSize(48, 48));
        QCOMPARE(picture.pixelColor(24, 24), QColor(Qt::red));
        const QList<QSize> sizes = icon.availableSizes();
        QCOMPARE(sizes.count(QSize(48, 48)), 1);
        QCOMPARE(sizes.size(), drawing ? app::programIconSides().size() : 1);
        if (drawing)
            QVERIFY(icon.pixmap(16, 16).toImage().pixelColor(8, 8) != QColor(Qt::red));
    }

    // F1 opens the guide of the README with its keyboard table and pictures; a link goes to its
    // heading; the text takes the reader's font size, and follows the zoom.
    void readersGuide()
    {
        makeFixtureBook(workBookPath(), simpleRows(4));
        frmMain* w = m_window.open(ReadingWindow::Wait::Active, [] { core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.FontSize = 17; }); });
        QVERIFY(w);
        frmGuide* guide = openGuide(w);
        QVERIFY(guide);
        QVERIFY(guide->isVisible());
        QVERIFY(guide->isWindow());
        QCOMPARE(guide->windowTitle(), QStringLiteral("Reader's Guide"));
        QTextDocument* document = guide->txtGuide->document();
        const QString text = document->toPlainText();
        QVERIFY(text.startsWith(QStringLiteral("Reader's guide")));
        QVERIFY(text.contains(QStringLiteral("Using the keyboard")));
        QVERIFY(!text.contains(QStringLiteral("Where the book is looked for\n")));
        int tables = 0;
        for (QTextFrame* frame : document->rootFrame()->childFrames())
            tables += qobject_cast<QTextTable*>(frame) != nullptr;
        QVERIFY(tables >= 1);
        const QImage picture = qvariant_cast<QImage>(
            document->resource(QTextDocument::ImageResource, QUrl(QStringLiteral("docs/main-window.png"))));
        QVERIFY(!picture.isNull());
        QCOMPARE(guide->txtGuide->font().pointSize(), 17);

        // A click on a link in the guide's contents brings its heading to the top.
        const int link = linkPosition(document, QStringLiteral("#using-the-keyboard"));
        QVERIFY(link >= 0);
        QTextCursor cursor(document);
        cursor.setPosition(link + 1);
        guide->txtGuide->setTextCursor(cursor);
        guide->txtGuide->ensureCursorVisible();
        const QPoint at = guide->txtGuide->cursorRect(cursor).center() - QPoint(2, 0);
        QCOMPARE(guide->txtGuide->anchorAt(at), QStringLiteral("#using-the-keyboard"));
        QTest::mouseClick(guide->txtGuide->viewport(), Qt::LeftButton, {}, at);
        QCOMPARE(guide->txtGuide->textCursor().block().text(), QStringLiteral("Using the keyboard"));
        const QTextBlock heading = guide->txtGuide->textCursor().block();
        const int top = int(document->documentLayout()->blockBoundingRect(heading).top());
        QVERIFY(top > 0);
        QCOMPARE(guide->txtGuide->verticalScrollBar()->value(),
                 qMin(top, guide->txtGuide->verticalScrollBar()->maximum()));
        QVERIFY(!guide->showHeading(QStringLiteral("no-such-heading")));

        // The zoom reaches the guide.
        QTest::keySequence(w->txtMain, QKeySequence(QStringLiteral("Ctrl++")));
        QCOMPARE(guide->txtGuide->font().pointSize(), 18);
        guide->activateWindow();
        QVERIFY(waitActive(guide));
        QTest::keyClick(guide->txtGuide, Qt::Key_Escape);
        QTRY_VERIFY(!w->openWindow(QStringLiteral("frmGuide")));
    }

    // Qt's own texts in the desktop's language, for a locale Qt ships a translation for; none
    // for a locale it has none for.
    void qtTranslations()
    {
        const QDir folder(QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        if (!folder.exists(QStringLiteral("qtbase_de.qm")))
            QSKIP("Qt's German translation is not installed (Debian package qt6-translations-l10n)");
        QTranslator* none = app::loadQtTranslations(*qApp, QLocale(QStringLiteral("tlh")));
        QVERIFY(!none);
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        QTranslator* german = app::loadQtTranslations(*qApp, QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(german);
        const QString cancel = QCoreApplication::translate("QPlatformTheme", "Cancel");
        const QString open = QCoreApplication::translate("QFileDialog", "&Open");
        QCoreApplication::removeTranslator(german);
        delete german;
        QCOMPARE(cancel, QStringLiteral("Abbrechen"));
        QCOMPARE(open, QStringLiteral("&Öffnen"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
    }
};

VELATHRA_TEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
