// The options dialog: it edits a copy of the settings, shows the copy on its sample, and puts it
// into effect only through "&Ok"; Cancel, Esc and choosing another window discard it.

#include "core/globals.h"
#include "core/settings.h"
#include "commands/frmoptions.h"
#include "platform/text_box.h"
#include "platform/units.h"
#include "reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace testing;

namespace {
// The window the application takes as active (a dialog counts as active as soon as its owner
// is, so waiting for the window itself to be active says too little).
int sectionsOnPage(const QString& page)
{
    // Counts the fixture's closing phrase, so the result equals the number of sections only while
    // each fixture row carries that phrase exactly once. A fixture worded differently would make
    // the count 0 without any other sign.
    return int(page.count(QStringLiteral(" body text.")));
}

constexpr qint32 kGreen = 0x0000FF00;   // 0x00BBGGRR
// The low byte is red: 0x0000FFFF splits into blue 0, green 255, red 255. Read in the usual RGB
// order it would be cyan, so this value catches swapped bytes, which green, the middle byte,
// cannot.
constexpr qint32 kYellow = 0x0000FFFF;  // red and green
}  // namespace

// Each test opens the window, then the dialog from its menu, and queues the answers for the font
// and colour dialogs in m_ui before clicking the button that asks for them. With nothing queued,
// such a dialog counts as cancelled.
class TestOptions : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    // Declared after m_ui and therefore destroyed before it, the same order that cleanup()
    // follows.
    ReadingWindow m_window;

    frmMain* openWindow() { return m_window.open(ReadingWindow::Wait::Active); }
    // Goes through the menu action as a reader would, then looks the dialog up among the window's
    // children. Null means it was not found or did not become active in time, so callers check the
    // pointer first. The wait matters because the Tab, Esc and deactivation tests depend on where
    // the focus really is.
    frmoptions* openOptions()
    {
        m_window->mnuTools[1]->trigger();
        auto* dialog = m_window->findChild<frmoptions*>();
        if (dialog && !waitActive(dialog))
            return nullptr;
        return dialog;
    }
    // A closed dialog may still await its deferred deletion and would be found as a child.
    // Delivering those deletions first makes the answer mean that the object is gone, not merely
    // hidden.
    bool optionsOpen() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_window->findChild<frmoptions*>() != nullptr;
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        frmMain::setEndProgramHook([] {});
        TestEnvironment::instance().clearSettings();
        // Thirty rows exceed the largest choice of ten sections a page, so the setting decides how
        // many are shown and not the end of the book.
        makeFixtureBook(workBookPath(), simpleRows(30));
    }
    void cleanup()
    {
        m_window.reset();
        m_ui.reset();
        // Carries out pending deletions now, so that no dialog or window of this test lives on
        // into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void opensOnTheCurrentSettings()
    {
        QVERIFY(openWindow());
        frmoptions* d = openOptions();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Options"));
        QVERIFY(!d->isModal());
        QCOMPARE(d->WorkingSettings, app::globals().CurrentSettings);
        QCOMPARE(d->cboParagraphsPerPage->count(), 10);
        QCOMPARE(d->cboParagraphsPerPage->itemText(0), QStringLiteral("1"));
        QCOMPARE(d->cboParagraphsPerPage->itemText(9), QStringLiteral("10"));
        // Entry i stands for i + 1 sections, so the default of 4 sits at index 3. The tests below
        // pick by index: 6 gives 7 sections, 8 gives 9.
        QCOMPARE(d->cboParagraphsPerPage->currentText(), QStringLiteral("4"));
        QVERIFY(!d->cboParagraphsPerPage->isEditable());
        QCOMPARE(d->txtSample->text(), QStringLiteral("Sample"));
        QCOMPARE(d->txtSample->font().family(), QStringLiteral("Times New Roman"));
        QCOMPARE(d->txtSample->font().pointSize(), 12);
        QCOMPARE(d->txtSample->palette().color(QPalette::Text), QColor(Qt::white));
        QCOMPARE(d->txtSample->palette().color(QPalette::Base), QColor(0, 0, 255));
        QCOMPARE(d->famGeneral->title(), QStringLiteral("General settings"));
        QCOMPARE(d->famFont->title(), QStringLiteral("Display font"));
        QCOMPARE(d->cmdChangeFont->text(), QStringLiteral("&Font"));
        QCOMPARE(d->cmdColor->text(), QStringLiteral("Text C&olor"));
        QCOMPARE(d->cmdBackColor->text(), QStringLiteral("Back C&olor"));
        QCOMPARE(d->cmdOptions[0]->text(), QStringLiteral("&Ok"));
        QCOMPARE(d->cmdOptions[1]->text(), QStringLiteral("&Cancel"));
        QVERIFY(d->cmdOptions[0]->isDefault());
        // The size is that of the whole frame, title bar included. A twip is 1/1440 inch, so at 96
        // dots an inch 15 twips make a pixel and this comes to 365 by 154.
        QCOMPARE(d->frameGeometry().size(),
                 QSize(platform::twipsToPixels(5475), platform::twipsToPixels(2310)));

        // Opening it again brings the same dialog to the front.
        m_window->mnuTools[1]->trigger();
        QCOMPARE(m_window->findChildren<frmoptions*>().size(), 1);
    }

    void tabOrder()
    {
        QVERIFY(openWindow());
        frmoptions* d = openOptions();
        QVERIFY(d);
        d->cboParagraphsPerPage->setFocus();
        // Focus may arrive a little after setFocus(), so this polls; a Tab sent too early would
        // start from another widget.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->cboParagraphsPerPage));
        QList<QWidget*> order{QApplication::focusWidget()};
        // Seven Tabs pass the six other controls and return to the first, which shows that the
        // order is a closed ring. Each key goes to the widget that holds the focus at that moment.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget();
        }
        QCOMPARE(order, (QList<QWidget*>{d->cboParagraphsPerPage, d->cmdChangeFont, d->cmdColor, d->cmdBackColor,
                                         d->cmdOptions[0], d->cmdOptions[1], d->txtSample, d->cboParagraphsPerPage}));
    }

    void sevenSectionsThroughOk()
    {
        QVERIFY(openWindow());
        // Sets a font size mark before the dialog opens, so that the check after Ok can show that
        // a font chosen in the dialog leaves it alone.
        m_window->mnuFont[1]->trigger();
        frmoptions* d = openOptions();
        QVERIFY(d);
        d->cboParagraphsPerPage->setCurrentIndex(6);
        QCOMPARE(d->WorkingSettings.ParagraphsPerPage, qint16(7));
        // Nothing takes effect before Ok.
        QCOMPARE(app::globals().CurrentSettings.ParagraphsPerPage, qint16(4));
        QCOMPARE(sectionsOnPage(m_window->txtMain->text()), 4);
        m_ui->fontAnswers.enqueue(platform::FontChoice{QStringLiteral("Arial"), 20, true, false});
        d->cmdChangeFont->click();
        d->cmdOptions[0]->click();
        // From here on d points to a deleted object; only the window and the globals may be
        // examined.
        QVERIFY(!optionsOpen());

        QCOMPARE(app::globals().CurrentSettings.ParagraphsPerPage, qint16(7));
        QCOMPARE(sectionsOnPage(m_window->txtMain->text()), 7);
        for (int n = 1; n <= 10; ++n)
            QCOMPARE(m_window->mnuPara[n]->isChecked(), n == 7);
        QCOMPARE(m_window->txtMain->font().family(), QStringLiteral("Arial"));
        QCOMPARE(m_window->txtNote->font().pointSize(), 20);
        QVERIFY(m_window->txtMain->font().bold());
        // The font size marks are the menu's own.
        QVERIFY(m_window->mnuFont[1]->isChecked());

        // The choices must also survive a new start, not just the change to the running window.
        QVERIFY(m_window.restart());
        QVERIFY(m_window->mnuPara[7]->isChecked());
        QCOMPARE(sectionsOnPage(m_window->txtMain->text()), 7);
        QCOMPARE(app::globals().CurrentSettings.FontName, QStringLiteral("Arial"));
    }

    void sampleShowsEachChangeAtOnce()
    {
        QVERIFY(openWindow());
        frmoptions* d = openOptions();
        QVERIFY(d);
        m_ui->fontAnswers.enqueue(platform::FontChoice{QStringLiteral("Arial"), 16, false, true});
        d->cmdChangeFont->click();
        QCOMPARE(m_ui->fontPresets.size(), 1);
        QCOMPARE(m_ui->fontPresets[0].name, QStringLiteral("Times New Roman"));
        QCOMPARE(m_ui->fontPresets[0].pointSize, 12.0);
        QVERIFY(!m_ui->fontPresets[0].bold);
        QVERIFY(!m_ui->fontPresets[0].italic);
        QCOMPARE(d->txtSample->font().family(), QStringLiteral("Arial"));
        QCOMPARE(d->txtSample->font().pointSize(), 16);
        QVERIFY(d->txtSample->font().italic());
        // The font flags are integers, with -1 for true and 0 for false; a comparison with 1 would
        // fail.
        QCOMPARE(d->WorkingSettings.FontItalic, qint16(-1));
        QCOMPARE(d->WorkingSettings.FontBold, qint16(0));

        m_ui->colorAnswers.enqueue(kGreen);
        d->cmdColor->click();
        // The preset is the colour the dialog was opened with, before the answer took effect:
        // 16777215 is 0xFFFFFF, white.
        QCOMPARE(m_ui->colorPresets.last(), qint32(16777215));
        QCOMPARE(d->txtSample->palette().color(QPalette::Text), QColor(0, 255, 0));
        m_ui->colorAnswers.enqueue(kYellow);
        d->cmdBackColor->click();
        // 16711680 is 0xFF0000, which is blue here because blue is the high byte.
        QCOMPARE(m_ui->colorPresets.last(), qint32(16711680));
        QCOMPARE(d->txtSample->palette().color(QPalette::Base), QColor(255, 255, 0));
        QCOMPARE(d->WorkingSettings.ForeColor, kGreen);
        QCOMPARE(d->WorkingSettings.BackColor, kYellow);

        // The next font dialog starts from the working font.
        d->cmdChangeFont->click();  // cancelled
        QCOMPARE(m_ui->fontPresets.last().name, QStringLiteral("Arial"));
        QCOMPARE(m_ui->fontPresets.last().pointSize, 16.0);
        QVERIFY(m_ui->fontPresets.last().italic);
        QCOMPARE(d->WorkingSettings.FontName, QStringLiteral("Arial"));
        // A cancelled colour dialog changes nothing either.
        d->cmdColor->click();
        QCOMPARE(m_ui->colorPresets.last(), kGreen);
        QCOMPARE(d->WorkingSettings.ForeColor, kGreen);

        d->cmdOptions[0]->click();
        QCOMPARE(m_window->txtMain->palette().color(QPalette::Text), QColor(0, 255, 0));
        QCOMPARE(m_window->txtNote->palette().color(QPalette::Base), QColor(255, 255, 0));
        QCOMPARE(app::globals().CurrentSettings.ForeColor, kGreen);
        // Nothing above touched these two fields, so Ok must not disturb them when it puts the
        // working copy into effect.
        QCOMPARE(app::globals().CurrentSettings.NoteHeight, qint16(700));
        QVERIFY(app::globals().CurrentSettings.ViewNote);
    }

    void fontSizeIsStoredInWholePoints_data()
    {
        QTest::addColumn<double>("chosen");
        QTest::addColumn<int>("stored");
        // Halves go to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12. Rounding halves up
        // would give 11 for the first, cutting off the fraction 11 for the second. The last two
        // rows check ordinary rounding to the nearest point.
        QTest::newRow("10.5") << 10.5 << 10;
        QTest::newRow("11.5") << 11.5 << 12;
        QTest::newRow("13.25") << 13.25 << 13;
        QTest::newRow("13.75") << 13.75 << 14;
    }
    void fontSizeIsStoredInWholePoints()
    {
        QFETCH(double, chosen);
        QFETCH(int, stored);
        QVERIFY(openWindow());
        frmoptions* d = openOptions();
        QVERIFY(d);
        m_ui->fontAnswers.enqueue(platform::FontChoice{QStringLiteral("Times New Roman"), chosen, false, false});
        d->cmdChangeFont->click();
        QCOMPARE(d->WorkingSettings.FontSize, qint16(stored));
        d->cmdOptions[0]->click();
        QCOMPARE(app::globals().CurrentSettings.FontSize, qint16(stored));
        // The page must use the rounded size as well; otherwise 10.5 would show until the restart
        // and 10 after it.
        QCOMPARE(m_window->txtMain->font().pointSizeF(), double(stored));
        QVERIFY(m_window.restart());
        QCOMPARE(app::globals().CurrentSettings.FontSize, qint16(stored));
    }

    void discarding_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << QStringLiteral("cancel");
        QTest::newRow("Esc") << QStringLiteral("esc");
        QTest::newRow("main window chosen") << QStringLiteral("deactivate");
    }
    void discarding()
    {
        QFETCH(QString, how);
        QVERIFY(openWindow());
        // A copy, not a reference, since a reference would follow the globals and the comparison
        // at the end could never fail.
        const app::DisplaySettings before = app::globals().CurrentSettings;
        const QString page = m_window->txtMain->text();
        const QFont font = m_window->txtMain->font();
        const QColor back = m_window->txtMain->palette().color(QPalette::Base);

        frmoptions* d = openOptions();
        QVERIFY(d);
        d->cboParagraphsPerPage->setCurrentIndex(8);
        m_ui->fontAnswers.enqueue(platform::FontChoice{QStringLiteral("Arial"), 22, true, true});
        d->cmdChangeFont->click();
        m_ui->colorAnswers.enqueue(kGreen);
        d->cmdBackColor->click();
        // Confirms that the working copy really differs, so that finding the old settings
        // afterwards proves a discard.
        QCOMPARE(d->WorkingSettings.ParagraphsPerPage, qint16(9));

        if (how == QLatin1String("cancel")) {
            d->cmdOptions[1]->click();
        } else if (how == QLatin1String("esc")) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
        } else {
            // This works because the dialog is not modal: the main window can be activated while
            // it is open, and losing the activation is what closes it.
            m_window->activateWindow();
            QVERIFY(waitActive(m_window.get()));
        }
        // The dialog may close only after later events have run, so this polls instead of checking
        // once.
        QTRY_VERIFY(!optionsOpen());

        QCOMPARE(app::globals().CurrentSettings, before);
        QCOMPARE(m_window->txtMain->text(), page);
        QCOMPARE(m_window->txtMain->font(), font);
        QCOMPARE(m_window->txtMain->palette().color(QPalette::Base), back);
        for (int n = 1; n <= 10; ++n)
            QCOMPARE(m_window->mnuPara[n]->isChecked(), n == 4);
    }
};

VELATHRA_TEST_MAIN(TestOptions)
#include "tst_options.moc"
