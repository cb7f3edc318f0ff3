// The menu commands of the reading window: the menu tree, copy, the note pane switch, sections
// per page, font size, Find Your Note, the temporary window, the about box, and the shortcuts
// that belong to the menu even while a text box has the focus.

#include "core/reader_settings.h"
#include "core/settings.h"
#include "gui/commands/frmAbout.h"
#include "gui/commands/frmTempWindow.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QtTest>

using namespace testing;

namespace {
const QString crlf = QStringLiteral("\r\n");

// How many sections the page shows (the fixture's bodies all say so).
int sectionsOnPage(const QString& page)
{
    // Counts the phrase, not the headings, so a section whose body lacked it would be missed. A
    // page running from "Section 1 body text." to "Section 4 body text." gives 4.
    return int(page.count(QStringLiteral(" body text.")));
}

// Hidden windows are passed over on purpose: a closed window stays among the top-level widgets
// until its deferred deletion is delivered. The order of the result is not fixed, so callers look
// at one particular window only when a single one is expected.
QList<frmTempWindow*> tempWindows()
{
    QList<frmTempWindow*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* t = qobject_cast<frmTempWindow*>(w); t && t->isVisible())
            found << t;
    }
    return found;
}
}  // namespace

// Each test starts from a fresh fixture book, cleared settings and a known clipboard text. It
// opens the window itself, so it can first store settings the window has to start with. Commands
// are set off through their actions or by keys sent to a focused box. Their effect is then read
// from the widgets, the settings in memory, the clipboard and the messages that the scripted
// services recorded.
class TestCommands : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    ReadingWindow m_window;
    // Raised by the hook that init() installs and set back to 0 before each test, so a test sees
    // only its own requests to end the program.
    int m_endCalls = 0;

    // The shortcut and focus tests depend on an active window, hence the Active wait. Callers wrap
    // the result in QVERIFY, since a null window would make the uses of m_window that follow
    // meaningless.
    frmMain* openWindow() { return m_window.open(ReadingWindow::Wait::Active); }
    void goToId(int id) { m_window->records().FindFirst(QStringLiteral("ID = %1").arg(id)); }
    // Looks the action up by object name through all descendants, so an action owned by a submenu
    // is found too. The result is null when the name is unknown.
    QAction* action(const QString& name) const { return m_window->findChild<QAction*>(name); }
    // Returns a list rather than one number so that a comparison with {7} fails both when nothing
    // is checked and when an earlier item kept its mark. The index is the number of sections
    // itself, so entry 0 of the array is not touched.
    QList<int> checkedPara() const
    {
        QList<int> checked;
        for (int n = 1; n <= 10; ++n)
            if (m_window->mnuPara[n]->isChecked())
                checked << n;
        return checked;
    }
    // Same idea as checkedPara(), but the indexes run from 0 to 4 and stand for menu places, not
    // sizes. An empty list is a valid state: no size has been chosen from the menu in this run.
    QList<int> checkedFont() const
    {
        QList<int> checked;
        for (int i = 0; i < 5; ++i)
            if (m_window->mnuFont[i]->isChecked())
                checked << i;
        return checked;
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        m_endCalls = 0;
        // Counting in the hook lets a test carry on after Exit and look at what the command left
        // behind.
        frmMain::setEndProgramHook([this] { ++m_endCalls; });
        // Closing a window writes the settings, so without this a test would start with the
        // sections per page or font that the test before it chose.
        TestEnvironment::instance().clearSettings();
        makeFixtureBook(workBookPath(), simpleRows(40));
        QApplication::clipboard()->setText(QStringLiteral("clipboard before"));
    }
    // The window goes first, while the services it may still call exist. The deferred deletions
    // are then delivered by hand, as no event loop runs here to do it; otherwise a leftover window
    // could be met by the next test.
    void cleanup()
    {
        m_window.reset();
        m_ui.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void menuItems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<bool>("checkable");
        // The first argument serves as both the row's tag and the object name to look up. A row
        // that gives no key expects an empty shortcut, so menuItems() also proves that such an
        // item has none.
        auto row = [](const char* name, const char* caption, const QKeySequence& key = {}, bool check = false) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption) << key << check;
        };
        row("mnuFile_0", "&Print", QKeySequence(Qt::CTRL | Qt::Key_P));
        row("mnuPrintPreview", "Print Pre&view...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
        row("mnuFile_2", "&Export to Text File", QKeySequence(Qt::CTRL | Qt::Key_T));
        row("mnuImportNotes", "&Import Notes...", QKeySequence(Qt::CTRL | Qt::Key_I));
        row("mnuFile_4", "E&xit", QKeySequence(Qt::CTRL | Qt::Key_X));
        row("mnuEdit_0", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C));
        row("mnuView_0", "&This text in new window...", QKeySequence(Qt::CTRL | Qt::Key_N));
        row("mnuView_1", "&Headers Index...", QKeySequence(Qt::CTRL | Qt::Key_H));
        row("mnuView_2", "&Note Window", {}, true);
        row("mnuView_4", "&Sections per page");
        row("mnuView_5", "&Font Size");
        for (int n = 1; n <= 10; ++n) {
            // Key codes of the function keys are consecutive, so n = 1 gives Shift+F1 and n = 9
            // gives Shift+F9. The tenth item leaves the run and takes Shift+F11; Shift+F10 is not
            // used.
            const QKeySequence key = n <= 9 ? QKeySequence(Qt::SHIFT | Qt::Key(Qt::Key_F1 + n - 1))
                                            : QKeySequence(Qt::SHIFT | Qt::Key_F11);
            const QByteArray name = "mnuPara_" + QByteArray::number(n);
            QTest::newRow(name.constData()) << QString::fromLatin1(name) << QString::number(n) << key << true;
        }
        row("mnuFont_0", "&Small", {}, true);
        row("mnuFont_1", "&Medium", {}, true);
        row("mnuFont_2", "&Large", {}, true);
        row("mnuFont_3", "&Extra Large", {}, true);
        row("mnuFont_4", "&Really too large", {}, true);
        row("mnuTools_1", "&Options...", QKeySequence(Qt::CTRL | Qt::Key_O));
        row("mnuTools_3", "&Find Your Note...", QKeySequence(Qt::CTRL | Qt::Key_Y));
        row("mnuTools_4", "&Goto Page...", QKeySequence(Qt::Key_F5));
        row("mnuTools_6", "&Feast Preparation Wizard...");
        row("mnuAllNotes", "All &Notes...", QKeySequence(Qt::CTRL | Qt::Key_L));
        row("mnuBookMark_0", "&Add Bookmark", QKeySequence(Qt::CTRL | Qt::Key_A));
        row("mnuBookMark_1", "&Edit/Remove BookMarks");
        row("mnuHelp", "&About...");
    }
    void menuItems()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QKeySequence, shortcut);
        QFETCH(bool, checkable);
        QVERIFY(openWindow());
        QAction* a = action(name);
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->text(), caption);
        QCOMPARE(a->shortcut(), shortcut);
        QCOMPARE(a->isCheckable(), checkable);
        // Both flags belong to the action, not to an opened menu, so the test need not pop the
        // menu up.
        QVERIFY(a->isEnabled());
        QVERIFY(a->isVisible());
    }

    void menuOrderAndSeparators()
    {
        QVERIFY(openWindow());
        QStringList titles;
        for (QAction* a : m_window->menuBar()->actions())
            titles << a->text();
        QCOMPARE(titles, (QStringList{"&File", "&Edit", "&View", "&Tools", "&BookMark", "&Help"}));
        // Separators are written as "-" so that one list comparison checks captions, order and
        // grouping together.
        auto captions = [](QMenu* menu) {
            QStringList list;
            for (QAction* a : menu->actions())
                list << (a->isSeparator() ? QStringLiteral("-") : a->text());
            return list;
        };
        // The items added to the program's own menus stand at the ends after a separator, only the
        // print preview right after "&Print", the notes import right after the export and the
        // reader's guide before "&About...".
        QCOMPARE(captions(m_window->mnuMain[0]), (QStringList{"&Print", "Print Pre&view...", "-", "&Export to Text File",
                                                              "&Import Notes...", "-", "E&xit"}));
        // In this menu the array index equals the place, separators counted: the separator is at
        // 3, so Sections per page is mnuView[4] and Font Size mnuView[5]. Moving an item in front
        // of them would break that match.
        QCOMPARE(captions(m_window->mnuMain[2]),
                 (QStringList{"&This text in new window...", "&Headers Index...", "&Note Window", "-",
                              "&Sections per page", "&Font Size", "-", "&Resume Reading", "&Back", "&Forward", "-",
                              "&Colours"}));
        // Here the names run one ahead of the place: mnuTools_1 stands first, and mnuTools_3, Find
        // Your Note, is at place 2. Items must therefore be addressed by name or array entry, not
        // by counting along the menu.
        QCOMPARE(captions(m_window->mnuMain[3]), (QStringList{"&Options...", "-", "&Find Your Note...", "&Goto Page...",
                                                              "-", "&Feast Preparation Wizard...", "-",
                                                              "All &Notes...", "Reading &Plan..."}));
        QCOMPARE(captions(m_window->mnuMain[5]), (QStringList{"&Reader's Guide", "&About..."}));
        QCOMPARE(m_window->mnuView[4]->menu(), m_window->mnuParaMenu);
        QCOMPARE(m_window->mnuView[5]->menu(), m_window->mnuFontMenu);
        // At start: the note window follows the setting, one sections item, no font size item.
        QVERIFY(m_window->mnuView[2]->isChecked());
        QCOMPARE(checkedPara(), QList<int>{4});
        QVERIFY(checkedFont().isEmpty());
    }

    // The limit lies between one and two characters: a single selected character is refused just
    // like an empty selection. The last row starts at 3 and ends at 25, beyond the 20 characters
    // of "Section 1 body text.", so it takes in a line break.
    void copy_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("copied");
        QTest::newRow("nothing selected") << 0 << false;
        QTest::newRow("one character") << 1 << false;
        QTest::newRow("two characters") << 2 << true;
        QTest::newRow("across a line break") << 22 << true;
    }
    void copy()
    {
        QFETCH(int, length);
        QFETCH(bool, copied);
        QVERIFY(openWindow());
        m_window->txtMain->select(3, length);
        const QString selected = m_window->txtMain->selText();
        // Guards the test itself: had the box shortened the selection or counted the line break
        // differently, the row would not be testing the length it names.
        QCOMPARE(selected.size(), length);
        m_window->mnuEdit[0]->trigger();
        if (copied) {
            QCOMPARE(QApplication::clipboard()->text(), selected);
            QVERIFY(m_ui->messages.isEmpty());
        } else {
            QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("clipboard before"));
            QCOMPARE(m_ui->messages.size(), 1);
            QCOMPARE(m_ui->messages[0].text, QStringLiteral("Please highlight some text first"));
            QCOMPARE(m_ui->messages[0].title, QStringLiteral("Velathra"));
            QCOMPARE(m_ui->messages[0].icon, platform::Icon::Information);
            QCOMPARE(m_ui->messages[0].buttons, platform::Buttons::Ok);
        }
    }

    // Both boxes hold a selection, "Section 1" on the page and "my own" in the note, so the
    // clipboard tells which one the shortcut took. The focus is in the note box, yet the page's
    // selection must win.
    void ctrlCFromTheNoteBoxCopiesThePageSelection()
    {
        QVERIFY(openWindow());
        m_window->txtMain->select(0, 9);
        m_window->txtNote->setText(QStringLiteral("my own note"));
        m_window->txtNote->setFocus();
        QTRY_VERIFY(m_window->txtNote->hasFocus());
        m_window->txtNote->select(0, 6);
        QTest::keyClick(m_window->txtNote, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Section 1"));
        QVERIFY(m_ui->messages.isEmpty());
    }

    // An unchanged note and clipboard show that the text box did not cut, and the hook's count
    // shows that the key reached Exit.
    void ctrlXEndsTheProgramInsteadOfCutting()
    {
        QVERIFY(openWindow());
        m_window->txtNote->setText(QStringLiteral("my own note"));
        m_window->txtNote->setFocus();
        QTRY_VERIFY(m_window->txtNote->hasFocus());
        m_window->txtNote->select(0, 6);
        // Changed in memory only. After the program state is reset and the settings are loaded
        // again, a 6 can have come from nowhere but the file written on closing.
        core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.ParagraphsPerPage = 6; });
        QTest::keyClick(m_window->txtNote, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(m_endCalls, 1);
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->txtNote->text(), QStringLiteral("my own note"));
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("clipboard before"));
        // The closing wrote the settings.
        testing::resetProgramState();
        core::LoadSettings();
        QCOMPARE(core::readerSettings().display().ParagraphsPerPage, qint16(6));
    }

    void otherShortcutsWinOverTheTextBoxes()
    {
        QVERIFY(openWindow());
        // Ctrl+A is the Bookmark menu's, not select-all; Ctrl+N opens the temporary window.
        m_window->txtFind->setFocus();
        QTRY_VERIFY(m_window->txtFind->hasFocus());
        m_window->txtFind->setText(QStringLiteral("word"));
        // Setting the text could leave a selection, which would be mistaken for select-all after
        // Ctrl+A.
        m_window->txtFind->deselect();
        QTest::keyClick(m_window->txtFind, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!m_window->txtFind->hasSelectedText());
        m_window->txtMain->setFocus();
        QTRY_VERIFY(m_window->txtMain->hasFocus());
        QTest::keyClick(m_window->txtMain, Qt::Key_N, Qt::ControlModifier);
        QCOMPARE(tempWindows().size(), 1);
        // The keys of the items appended to the menus, over the note pane and the find box.
        m_window->activateWindow();
        // The window that the previous key opened may have become the active one, and a menu
        // shortcut is matched only in the active window. The main window therefore has to be
        // active again before the next key is sent.
        QVERIFY(waitActive(m_window.get()));
        m_window->txtNote->setFocus();
        QTest::keyClick(m_window->txtNote, Qt::Key_L, Qt::ControlModifier);
        QVERIFY(m_window->openWindow(QStringLiteral("frmAllNotes")));
        m_window->activateWindow();
        QVERIFY(waitActive(m_window.get()));
        m_window->txtFind->setFocus();
        QTest::keyClick(m_window->txtFind, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(m_ui->previewTitles, QStringList{QStringLiteral("Print Preview")});
    }

    // Qt does not trigger an action whose shortcut is ambiguous, so a key given to two items would
    // work for neither. The map remembers the first owner of each key, and a failure names both
    // items.
    void everyShortcutIsOneItemsAlone()
    {
        QVERIFY(openWindow());
        QHash<QKeySequence, QString> owners;
        for (const QAction* a : m_window->menuBar()->findChildren<QAction*>()) {
            // Goes through the full list, because an action can have alternative keys besides its
            // primary shortcut.
            for (const QKeySequence& key : a->shortcuts()) {
                QVERIFY2(!owners.contains(key), qPrintable(key.toString() + QLatin1Char(' ') + a->objectName() +
                                                           QLatin1Char(' ') + owners.value(key)));
                owners.insert(key, a->objectName());
            }
        }
        // These keys have to be present, so the search above cannot pass merely because it met no
        // actions or missed the added items.
        for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::ALT | Qt::Key_Left),
                                        QKeySequence(Qt::ALT | Qt::Key_Right),
                                        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P)})
            QVERIFY2(owners.contains(key), qPrintable(key.toString()));
    }

    // The check mark records a choice made in the menu, not the size in force: 14 is exactly
    // Medium's size, yet a start with a stored 14 checks nothing.
    void storedFontSizeLeavesNoFontItemChecked()
    {
        testing::resetProgramState();
        core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.FontSize = 14; });
        core::SaveSettings();
        QVERIFY(openWindow());
        QCOMPARE(m_window->txtMain->font().pointSize(), 14);
        QVERIFY(checkedFont().isEmpty());

        // The size stays 14 when Medium is chosen, so a changed font could not show that the
        // command ran. The planted text shows it: the page must be filled again from the book.
        m_window->txtMain->setText(QStringLiteral("stale"));
        m_window->mnuFont[1]->trigger();
        QCOMPARE(checkedFont(), QList<int>{1});
        QCOMPARE(core::readerSettings().display().FontSize, qint16(14));
        QVERIFY(m_window->txtMain->text().startsWith(QStringLiteral("Section 1 body text.")));

        // Choosing the checked item again keeps it checked.
        m_window->mnuFont[1]->trigger();
        // Triggering a checkable action normally toggles it, so a second choice could otherwise
        // take the mark away.
        QCOMPARE(checkedFont(), QList<int>{1});
    }

    void fontSizeItems_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("size");
        QTest::newRow("Small") << 0 << 10;
        QTest::newRow("Medium") << 1 << 14;
        QTest::newRow("Large") << 2 << 17;
        QTest::newRow("Extra Large") << 3 << 24;
        QTest::newRow("Really too large") << 4 << 30;
    }
    void fontSizeItems()
    {
        QFETCH(int, index);
        QFETCH(int, size);
        QVERIFY(openWindow());
        // Set behind the window's back, with -1 standing for true. The note turning bold further
        // down shows that a size choice applies the whole font from the settings, not just the new
        // size.
        core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.FontBold = -1; });
        // Chooses a different item first, so that the mark and the size really have to move. For
        // index 4 this is (4 + 2) % 5 = 1, Medium, before Really too large.
        m_window->mnuFont[(index + 2) % 5]->trigger();
        m_window->mnuFont[index]->trigger();
        QCOMPARE(checkedFont(), QList<int>{index});
        QCOMPARE(core::readerSettings().display().FontSize, qint16(size));
        QCOMPARE(core::readerSettings().display().FontName, QStringLiteral("Times New Roman"));
        QCOMPARE(m_window->txtMain->font().pointSize(), size);
        QCOMPARE(m_window->txtNote->font().pointSize(), size);
        QVERIFY(m_window->txtNote->font().bold());
    }

    void sevenSectionsPerPageFromTheMenu()
    {
        QVERIFY(openWindow());
        QCOMPARE(sectionsOnPage(m_window->txtMain->text()), 4);
        m_window->mnuPara[7]->trigger();
        QCOMPARE(checkedPara(), QList<int>{7});
        QCOMPARE(core::readerSettings().display().ParagraphsPerPage, qint16(7));
        QCOMPARE(sectionsOnPage(m_window->txtMain->text()), 7);
        // The flag must not stay set once the menu command is done.
        QVERIFY(!m_window->session().flags().ListsUpdating);

        // Unlike the font size items, the sections item is checked again from the stored setting
        // after a restart.
        QVERIFY(m_window.restart());
        QCOMPARE(checkedPara(), QList<int>{7});
        QCOMPARE(sectionsOnPage(m_window->txtMain->text()), 7);
    }

    // Takes both ends of the unbroken run of keys and the one after the gap: F9 gives 9 sections,
    // F11 gives 10.
    void sectionsShortcuts_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("sections");
        QTest::newRow("Shift+F1") << int(Qt::Key_F1) << 1;
        QTest::newRow("Shift+F9") << int(Qt::Key_F9) << 9;
        QTest::newRow("Shift+F11") << int(Qt::Key_F11) << 10;
    }
    void sectionsShortcuts()
    {
        QFETCH(int, key);
        QFETCH(int, sections);
        QVERIFY(openWindow());
        m_window->txtMain->setFocus();
        QTRY_VERIFY(m_window->txtMain->hasFocus());
        QTest::keyClick(m_window->txtMain, Qt::Key(key), Qt::ShiftModifier);
        QCOMPARE(core::readerSettings().display().ParagraphsPerPage, qint16(sections));
        QCOMPARE(checkedPara(), QList<int>{sections});
        QCOMPARE(sectionsOnPage(m_window->txtMain->text()), sections);
    }

    void noteWindowSwitch()
    {
        QVERIFY(openWindow());
        QVERIFY(m_window->txtNote->geometry().left() >= 0);
        m_window->mnuView[2]->trigger();
        QVERIFY(!core::readerSettings().display().ViewNote);
        QVERIFY(!m_window->mnuView[2]->isChecked());
        // Switched off, the pane lies wholly beyond the left edge of its parent, so its position
        // is what tells the two states apart. The setting, the check mark and the position have to
        // change together.
        QVERIFY(m_window->txtNote->geometry().right() < 0);
        m_window->mnuView[2]->trigger();
        QVERIFY(core::readerSettings().display().ViewNote);
        QVERIFY(m_window->mnuView[2]->isChecked());
        QVERIFY(m_window->txtNote->geometry().left() >= 0);
    }

    // The command may only switch the pane on. If it simply toggled it like the View item, the
    // second call would hide the pane again.
    void findYourNoteSwitchesThePaneOnFirst()
    {
        QVERIFY(openWindow());
        m_window->mnuView[2]->trigger();
        QVERIFY(!core::readerSettings().display().ViewNote);
        m_window->mnuTools[3]->trigger();
        QVERIFY(core::readerSettings().display().ViewNote);
        QVERIFY(m_window->mnuView[2]->isChecked());
        QVERIFY(m_window->txtNote->geometry().left() >= 0);
        // With the pane on, the command leaves it on.
        m_window->mnuTools[3]->trigger();
        QVERIFY(core::readerSettings().display().ViewNote);
        QVERIFY(m_window->mnuView[2]->isChecked());
    }

    void twoTemporaryWindowsInARow()
    {
        QVERIFY(openWindow());
        m_window->mnuView[0]->trigger();
        QCOMPARE(tempWindows().size(), 1);
        QCOMPARE(tempWindows().first()->txtTempWindow->text(), m_window->txtMain->text());
        QVERIFY(m_window->txtMain->text().startsWith(QStringLiteral("Section 1 body text.")));

        goToId(9);
        QVERIFY(m_window->txtMain->text().startsWith(QStringLiteral("Section 9 body text.")));
        m_window->mnuView[0]->trigger();
        // Delivers the deletion of the window being replaced. The next two checks differ: one
        // counts visible windows, the other counts objects, so an old window that was merely
        // hidden would fail the second.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(tempWindows().size(), 1);
        QCOMPARE(m_window->findChildren<frmTempWindow*>().size(), 1);
        QCOMPARE(tempWindows().first()->txtTempWindow->text(), m_window->txtMain->text());
    }

    void temporaryWindowSetUp()
    {
        testing::resetProgramState();
        core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.FontName = QStringLiteral("Arial"); });
        core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.FontSize = 17; });
        core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.FontItalic = -1; });
        core::SaveSettings();
        QVERIFY(openWindow());
        m_window->mnuView[0]->trigger();
        // value(0) gives null for an empty list, so a missing window is reported by the QVERIFY
        // instead of breaking the run.
        frmTempWindow* t = tempWindows().value(0);
        QVERIFY(t);
        QCOMPARE(t->windowTitle(), QStringLiteral("Temporary Window"));
        QCOMPARE(t->txtTempWindow->font().family(), QStringLiteral("Arial"));
        QCOMPARE(t->txtTempWindow->font().pointSize(), 17);
        QVERIFY(t->txtTempWindow->font().italic());
        QVERIFY(!t->txtTempWindow->font().bold());
        // The display colours stay on the page box only.
        QCOMPARE(t->txtTempWindow->palette().color(QPalette::Base), QApplication::palette().color(QPalette::Base));
        QCOMPARE(t->cmdTemp[1]->text(), QStringLiteral("&Copy"));
        QCOMPARE(t->cmdTemp[2]->text(), QStringLiteral("Select &All"));
        QCOMPARE(t->cmdTemp[0]->text(), QStringLiteral("Cl&ose"));
        QVERIFY(t->cmdTemp[1]->isDefault());
        // The array index is not the place on screen: from left to right come 1, 2 and 0, that is
        // Copy, Select All and Close. The Tab order below follows the screen.
        QVERIFY(t->cmdTemp[1]->geometry().left() < t->cmdTemp[2]->geometry().left());
        QVERIFY(t->cmdTemp[2]->geometry().left() < t->cmdTemp[0]->geometry().left());
        QVERIFY(waitActive(t));
        t->txtTempWindow->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), t->txtTempWindow);
        QList<QWidget*> order;
        // Each Tab goes to whichever widget has the focus at that moment. The first one must leave
        // the text box rather than be typed into it.
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget();
        }
        QCOMPARE(order, (QList<QWidget*>{t->cmdTemp[1], t->cmdTemp[2], t->cmdTemp[0]}));
    }

    void temporaryWindowCopy()
    {
        QVERIFY(openWindow());
        m_window->mnuView[0]->trigger();
        frmTempWindow* t = tempWindows().value(0);
        QVERIFY(t);
        QVERIFY(waitActive(t));
        t->txtTempWindow->setFocus();
        QTRY_VERIFY(t->txtTempWindow->hasFocus());

        // Enter presses the default button: nothing selected gives the message with the
        // application title.
        t->txtTempWindow->select(0, 0);
        QTest::keyClick(t->txtTempWindow, Qt::Key_Return);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages[0].text, QStringLiteral("Please highlight some test first"));
        QCOMPARE(m_ui->messages[0].title, QStringLiteral("Pellucan"));
        QCOMPARE(m_ui->messages[0].icon, platform::Icon::Information);
        // Return must have gone to the button alone; a line break typed into the text would make
        // the two differ.
        QCOMPARE(t->txtTempWindow->text(), m_window->txtMain->text());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("clipboard before"));

        // The reader's edit is part of what Select All and Copy take.
        t->txtTempWindow->moveCursor(QTextCursor::End);
        QTest::keyClicks(t->txtTempWindow, QStringLiteral("my edit"));
        t->cmdTemp[2]->click();
        t->cmdTemp[1]->click();
        QCOMPARE(QApplication::clipboard()->text(), m_window->txtMain->text() + QStringLiteral("my edit"));
        // Still only the message from the empty selection: a copy that succeeds says nothing.
        QCOMPARE(m_ui->messages.size(), 1);

        // The snapshot does not follow the main window.
        goToId(9);
        QVERIFY(!t->txtTempWindow->text().startsWith(QStringLiteral("Section 9")));

        QTest::keyClick(t->txtTempWindow, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(tempWindows().isEmpty());
    }

    void aboutBox()
    {
        QVERIFY(openWindow());
        m_window->mnuHelp->trigger();
        auto* about = m_window->findChild<frmAbout*>();
        QVERIFY(about);
        QCOMPARE(about->windowTitle(), QStringLiteral("About..."));
        QCOMPARE(about->lblTitle->text(), QStringLiteral("Velathra: Study Tool"));
        QCOMPARE(about->lblTitle->font().family(), QStringLiteral("Times New Roman"));
        // Compared as a real number, since pointSize() could not express 15.75.
        QCOMPARE(about->lblTitle->font().pointSizeF(), 15.75);
        QCOMPARE(about->lblTitle->palette().color(QPalette::WindowText), QColor(0, 0, 255));
        QVERIFY(about->lblTitle->alignment() & Qt::AlignHCenter);
        // Below the title: the version the build was made as, and the licence.
        QCOMPARE(about->lblVersion->text(), QStringLiteral("Version " VELATHRA_PROJECT_VERSION));
        QCOMPARE(about->lblLicense->text(),
                 QStringLiteral("Licensed under the GNU General Public License, version 3 or later."));
        // Checks that title, version, licence and button stand below one another without overlap,
        // and that the button still fits inside the box.
        QVERIFY(about->lblTitle->geometry().bottom() < about->lblVersion->geometry().top());
        QVERIFY(about->lblVersion->geometry().bottom() < about->lblLicense->geometry().top());
        QVERIFY(about->lblLicense->geometry().bottom() < about->cmdClose->geometry().top());
        QVERIFY(about->rect().contains(about->cmdClose->geometry()));
        QCOMPARE(about->cmdClose->text(), QStringLiteral("&Close"));
        QVERIFY(!about->isModal());

        // Opening it again brings the same box to the front.
        m_window->mnuHelp->trigger();
        QCOMPARE(m_window->findChildren<frmAbout*>().size(), 1);

        QTest::keyClick(about, Qt::Key_Escape);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_window->findChild<frmAbout*>());
    }

    void aboutBoxClosesWhenTheMainWindowIsActivated()
    {
        QVERIFY(openWindow());
        m_window->mnuHelp->trigger();
        // A QPointer turns null when its object is destroyed, so it can be tested after the box is
        // gone, where a plain pointer would dangle.
        QPointer<frmAbout> about = m_window->findChild<frmAbout*>();
        QVERIFY(about);
        // The box has to be active first; otherwise activating the main window would be no change
        // and would set nothing off.
        QVERIFY(waitActive(about));
        m_window->activateWindow();
        QVERIFY(waitActive(m_window.get()));
        QTRY_VERIFY(!about);
    }
};

// The Q_OBJECT class is defined in a source file rather than a header, so moc's output has to be
// included after it.
VELATHRA_TEST_MAIN(TestCommands)
#include "tst_commands.moc"
