// The options dialog: it edits a copy of the settings, shows the copy on its sample, and puts it
// into effect only through "&Ok"; Cancel, Esc and choosing another window discard it.

#include "core/reader_settings.h"
#include "core/settings.h"
#include "gui/commands/frmoptions.h"
#include "gui/platform/text_box.h"
#include "gui/platform/units.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace testing;

namespace {
// The window the application takes as active (a dialog counts as active as soon as its owner
// is, so waiting for the window itself to be active says too little).
int sectionsOnPage(const QString& page)
{
    // Counts the phrase, not separators, so the result equals the number of sections only while
    // each fixture body holds " body text." exactly once.
    return int(page.count(QStringLiteral(" body text.")));
}

// The font fields of the settings as "name,size,bold,italic".
QString storedFont(const core::DisplaySettings& s)
{
    // The flags are printed as the stored numbers, not as true or false, so a bold font reads
    // "Arial,12,-1,0" and a flag kept as 1 can be told from one kept as -1.
    return QStringLiteral("%1,%2,%3,%4").arg(s.FontName).arg(s.FontSize).arg(s.FontBold).arg(s.FontItalic);
}
// The reverse of storedFont. It overwrites only the four font fields, so a record passed in keeps
// its colours, note height and the rest. A field left out of the text reads as an empty string,
// and so as 0 for the numbers.
void setStoredFont(core::DisplaySettings& s, const QString& font)
{
    const QStringList f = font.split(QLatin1Char(','));
    s.FontName = f.value(0);
    s.FontSize = qint16(f.value(1).toInt());
    s.FontBold = qint16(f.value(2).toInt());
    s.FontItalic = qint16(f.value(3).toInt());
}

// A font dialog's preset or answer as "family,size,style".
QString fontChoiceText(const platform::FontChoice& c)
{
    // Both flags together are tested first; otherwise a bold italic font would be reported as
    // plain "bold".
    const char* style = c.bold && c.italic ? "bold italic" : c.bold ? "bold" : c.italic ? "italic" : "regular";
    // The size is a double, but it prints in its shortest form: 12.0 gives "12" and 10.5 gives
    // "10.5", which is how the data rows write it.
    return QStringLiteral("%1,%2,%3").arg(c.name).arg(c.pointSize).arg(QLatin1String(style));
}
// The reverse of fontChoiceText. The style is searched for the two words, so "bold italic" sets
// both flags and "regular" sets neither.
platform::FontChoice fontChoice(const QString& text)
{
    const QStringList f = text.split(QLatin1Char(','));
    const QString style = f.value(2);
    return platform::FontChoice{f.value(0), f.value(1).toDouble(), style.contains(QLatin1String("bold")),
                                style.contains(QLatin1String("italic"))};
}

// What Qt's font dialog has selected in its family, style and size lists.
QStringList selectedInLists(QFontDialog* dialog)
{
    // One entry for each list view, in the order findChildren returns them; the tests rely on that
    // being family, style, size. A list with no current item adds an empty string, so the entries
    // after it keep their places.
    QStringList items;
    for (QListView* list : dialog->findChildren<QListView*>())
        items << list->currentIndex().data().toString();
    return items;
}

// Clicks the item of a list of Qt's font dialog as the reader would.
void pick(QListView* list, const QString& text)
{
    // Callers take the list with value(), which gives null when there are too few lists. Nothing
    // is clicked then, and the caller's comparison of the resulting font shows the failure.
    if (!list)
        return;
    // The search starts at the first row and stops at one hit. The match is exact, because a match
    // on the beginning would let "Bold" find "Bold Italic" if that came first.
    const QModelIndexList found =
        list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
    if (found.isEmpty())
        return;
    // The rectangle of an item scrolled out of view lies outside the viewport, so a click at its
    // centre would miss it. The scroll has to come before the rectangle is read.
    list->scrollTo(found[0]);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found[0]).center());
}

// The visible controls of a dialog that offer an effect: any check box, and anything labelled
// as an effect, an underline, a strikeout or a colour.
QStringList visibleEffects(QWidget* dialog)
{
    // Matches "color" and "colour" alike, in either case.
    static const QRegularExpression effect(QStringLiteral("effect|underline|strike|colou?r"),
                                           QRegularExpression::CaseInsensitiveOption);
    QStringList found;
    for (QWidget* w : dialog->findChildren<QWidget*>()) {
        // Controls that exist but are hidden offer the reader nothing and do not count. The dialog
        // must already be on screen when this runs, since no child of a hidden window is visible.
        if (!w->isVisible())
            continue;
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            text = group->title();
        else if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        // A check box counts whatever its label says, so a mnemonic that splits a word, as in
        // "Stri&ke", cannot hide it from the pattern. The class name goes into the entry to
        // identify the control when a comparison fails.
        if (qobject_cast<QCheckBox*>(w) || text.contains(effect))
            found << QLatin1String(w->metaObject()->className()) + QLatin1Char(' ') + text;
    }
    return found;
}

constexpr qint32 kGreen = 0x0000FF00;   // 0x00BBGGRR
// Unlike green, this value shows up a swapped byte order: read as 0x00RRGGBB it would be cyan,
// while the tests expect QColor(255, 255, 0).
constexpr qint32 kYellow = 0x0000FFFF;  // red and green
}  // namespace

// Each test opens the reading window and its options dialog, queues answers in m_ui for the font
// and colour choosers, and clicks the dialog's own buttons. It then compares three places:
// WorkingSettings (the dialog's copy), core::readerSettings() (what is in effect) and the widgets
// of the main window. The presets recorded in m_ui show what a chooser was opened with.
class TestOptions : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    // Declared after m_ui so that it is destroyed first, the same order that cleanup() keeps.
    ReadingWindow m_window;

    frmMain* openWindow() { return m_window.open(ReadingWindow::Wait::Active); }
    // Triggers the menu entry and returns the dialog once it is active, or null when none was
    // created or it never became active. Callers must check the result before using it. The active
    // state matters for the keyboard tests and for the one that leaves the dialog by choosing
    // another window.
    frmoptions* openOptions()
    {
        m_window->mnuTools[1]->trigger();
        auto* dialog = m_window->findChild<frmoptions*>();
        if (dialog && !waitActive(dialog))
            return nullptr;
        return dialog;
    }
    // Clicks "&Font" with Qt's own dialogs behind the seam: `act` runs on Qt's font dialog once
    // it is up, then its OK button is pressed. False when no font dialog came up.
    bool chooseInQtFontDialog(frmoptions* options, const std::function<void(QFontDialog*)>& act)
    {
        // Without the scripted services the click reaches Qt's real dialog. They are not created
        // again until the next init(), so a test must not queue answers in m_ui after calling
        // this.
        m_ui.reset();
        bool seen = false;
        QElapsedTimer waited;
        waited.start();
        QTimer poll;
        poll.setInterval(10);
        // The click below does not return while the modal dialog is open, so the work has to be
        // done from inside the dialog's own event loop. The timer is started beforehand and looks
        // every 10 ms for a visible font dialog.
        connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) {
                // After ten seconds whatever other modal dialog is up gets closed, so that the
                // click can return and the test fails with `seen` still false instead of hanging.
                if (waited.elapsed() > 10000) {
                    poll.stop();
                    if (QWidget* other = QApplication::activeModalWidget())
                        other->close();
                }
                return;
            }
            // Stopped before `act` runs, because `act` may click in the dialog and process events;
            // a further tick would then enter this handler a second time.
            poll.stop();
            seen = true;
            act(dialog);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (buttons && buttons->button(QDialogButtonBox::Ok))
                buttons->button(QDialogButtonBox::Ok)->click();
            else
                dialog->accept();
        });
        poll.start();
        // Returns only after the dialog has closed, so the locals captured by reference above
        // outlive every use of them.
        options->cmdChangeFont->click();
        return seen;
    }

    bool optionsOpen() const
    {
        // A dialog that closes through deleteLater() stays a child of the window until its
        // deferred delete is handled. Handling it here keeps a closed dialog from being reported
        // as open.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_window->findChild<frmoptions*>() != nullptr;
    }

private slots:
    // Qt Test runs this before each test, and before each row of a data-driven one, so no row sees
    // the settings of the row before. With the settings cleared a window starts on the defaults
    // the tests count on: 4 sections a page, Times New Roman 12, white on blue.
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        frmMain::setEndProgramHook([] {});
        TestEnvironment::instance().clearSettings();
        makeFixtureBook(workBookPath(), simpleRows(30));
    }
    void cleanup()
    {
        // The window goes first, while the services it may call are still there. The deferred
        // deletes are then carried out at once, so that no widget of this test lives on into the
        // next.
        m_window.reset();
        m_ui.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void opensOnTheCurrentSettings()
    {
        QVERIFY(openWindow());
        frmoptions* d = openOptions();
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("Options"));
        // The dialog must leave the main window reachable, since choosing that window is one of
        // the ways to discard the changes.
        QVERIFY(!d->isModal());
        QCOMPARE(d->WorkingSettings, core::readerSettings().display());
        QCOMPARE(d->cboParagraphsPerPage->count(), 10);
        QCOMPARE(d->cboParagraphsPerPage->itemText(0), QStringLiteral("1"));
        QCOMPARE(d->cboParagraphsPerPage->itemText(9), QStringLiteral("10"));
        // Item i holds the number i + 1, so the default of 4 is index 3. The tests below use the
        // same step: index 6 asks for 7 sections and index 8 for 9.
        QCOMPARE(d->cboParagraphsPerPage->currentText(), QStringLiteral("4"));
        QVERIFY(!d->cboParagraphsPerPage->isEditable());
        QCOMPARE(d->txtSample->text(), QStringLiteral("Sample"));
        // family() gives the name that was asked for, not the face that is drawn, so the stored
        // name is expected here even where another font stands in for it.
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
        // The expected size includes the window frame. A twip is 1/1440 inch, so at 96 pixels to
        // the inch 15 twips make a pixel and the dialog is 365 by 154 pixels.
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
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(d->cboParagraphsPerPage));
        QList<QWidget*> order{QApplication::focusWidget()};
        // Seven Tabs visit the six other stops and come back to the first, so the list has eight
        // entries and begins and ends with the combo box. Each key goes to the widget that has the
        // focus at that moment.
        for (int i = 0; i < 7; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget();
        }
        // The extra parentheses keep the commas in the braces from being taken as separate macro
        // arguments.
        QCOMPARE(order, (QList<QWidget*>{d->cboParagraphsPerPage, d->cmdChangeFont, d->cmdColor, d->cmdBackColor,
                                         d->cmdOptions[0], d->cmdOptions[1], d->txtSample, d->cboParagraphsPerPage}));
    }

    void sevenSectionsThroughOk()
    {
        QVERIFY(openWindow());
        // Marks a font size in the menu before the dialog opens. The mark is checked again after
        // Ok has set size 20, to show that the dialog leaves it alone.
        m_window->mnuFont[1]->trigger();
        frmoptions* d = openOptions();
        QVERIFY(d);
        d->cboParagraphsPerPage->setCurrentIndex(6);
        QCOMPARE(d->WorkingSettings.ParagraphsPerPage, qint16(7));
        // Nothing takes effect before Ok.
        QCOMPARE(core::readerSettings().display().ParagraphsPerPage, qint16(4));
        QCOMPARE(sectionsOnPage(m_window->txtMain->text()), 4);
        m_ui->fontAnswers.enqueue(platform::FontChoice{QStringLiteral("Arial"), 20, true, false});
        d->cmdChangeFont->click();
        d->cmdOptions[0]->click();
        QVERIFY(!optionsOpen());

        QCOMPARE(core::readerSettings().display().ParagraphsPerPage, qint16(7));
        QCOMPARE(sectionsOnPage(m_window->txtMain->text()), 7);
        // Checks all ten entries, so a mark left behind on 4 fails as surely as one not set on 7.
        for (int n = 1; n <= 10; ++n)
            QCOMPARE(m_window->mnuPara[n]->isChecked(), n == 7);
        QCOMPARE(m_window->txtMain->font().family(), QStringLiteral("Arial"));
        QCOMPARE(m_window->txtNote->font().pointSize(), 20);
        QVERIFY(m_window->txtMain->font().bold());
        // The font size marks are the menu's own.
        QVERIFY(m_window->mnuFont[1]->isChecked());

        // Ok has to reach the saved settings as well as the running window: the seven sections and
        // the font must be back after a restart.
        QVERIFY(m_window.restart());
        QVERIFY(m_window->mnuPara[7]->isChecked());
        QCOMPARE(sectionsOnPage(m_window->txtMain->text()), 7);
        QCOMPARE(core::readerSettings().display().FontName, QStringLiteral("Arial"));
    }

    void sampleShowsEachChangeAtOnce()
    {
        QVERIFY(openWindow());
        frmoptions* d = openOptions();
        QVERIFY(d);
        m_ui->fontAnswers.enqueue(platform::FontChoice{QStringLiteral("Arial"), 16, false, true});
        d->cmdChangeFont->click();
        QCOMPARE(m_ui->fontPresets.size(), 1);
        // The chooser is opened with the face that is drawn, while the stored name is "Times New
        // Roman". The two names differ throughout these tests, and a comparison has to use the
        // right one.
        QCOMPARE(m_ui->fontPresets[0].name, QStringLiteral("Liberation Serif"));
        QCOMPARE(m_ui->fontPresets[0].pointSize, 12.0);
        QVERIFY(!m_ui->fontPresets[0].bold);
        QVERIFY(!m_ui->fontPresets[0].italic);
        QCOMPARE(d->txtSample->font().family(), QStringLiteral("Arial"));
        QCOMPARE(d->txtSample->font().pointSize(), 16);
        QVERIFY(d->txtSample->font().italic());
        // A style that is turned on is stored as -1, not 1.
        QCOMPARE(d->WorkingSettings.FontItalic, qint16(-1));
        QCOMPARE(d->WorkingSettings.FontBold, qint16(0));

        m_ui->colorAnswers.enqueue(kGreen);
        d->cmdColor->click();
        // The preset is the working text colour before the change: 16777215 is 0xFFFFFF, white.
        // The back colour below starts from 16711680, 0xFF0000, which is blue because blue is the
        // highest byte.
        QCOMPARE(m_ui->colorPresets.last(), qint32(16777215));
        QCOMPARE(d->txtSample->palette().color(QPalette::Text), QColor(0, 255, 0));
        m_ui->colorAnswers.enqueue(kYellow);
        d->cmdBackColor->click();
        QCOMPARE(m_ui->colorPresets.last(), qint32(16711680));
        QCOMPARE(d->txtSample->palette().color(QPalette::Base), QColor(255, 255, 0));
        QCOMPARE(d->WorkingSettings.ForeColor, kGreen);
        QCOMPARE(d->WorkingSettings.BackColor, kYellow);

        // The next font dialog starts from the working font.
        d->cmdChangeFont->click();  // cancelled
        // The preset follows the answer given above, although nothing has been confirmed with Ok:
        // "Arial" is now the working font and is drawn with Liberation Sans. No answer is queued
        // for this click, so the working name must still be "Arial" afterwards.
        QCOMPARE(m_ui->fontPresets.last().name, QStringLiteral("Liberation Sans"));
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
        QCOMPARE(core::readerSettings().display().ForeColor, kGreen);
        // Ok must not reset the fields this dialog has no control for; the note's height and
        // visibility keep their defaults.
        QCOMPARE(core::readerSettings().display().NoteHeight, qint16(700));
        QVERIFY(core::readerSettings().display().ViewNote);
    }

    // The chooser opens on the face the page shows: "Times New Roman" and "Arial" are drawn
    // with the Liberation fonts that stand in for them. Only what the reader changes there is
    // stored; the rest of the record is left alone.
    void fontChoiceStoresWhatChanged_data()
    {
        QTest::addColumn<QString>("stored");    // name,size,bold,italic
        QTest::addColumn<QString>("preset");    // family,size,style
        QTest::addColumn<QString>("answer");    // family,size,style
        QTest::addColumn<QString>("expected");  // name,size,bold,italic
        const QString serif = QStringLiteral("Liberation Serif,12,regular");
        QTest::newRow("unchanged") << "Times New Roman,12,0,0" << serif << serif << "Times New Roman,12,0,0";
        QTest::newRow("unchanged bold italic")
            << "Times New Roman,14,-1,-1" << "Liberation Serif,14,bold italic" << "Liberation Serif,14,bold italic"
            << "Times New Roman,14,-1,-1";
        // Flags of 1 count as set and stay 1; they are not rewritten as -1 when the reader leaves
        // the style alone.
        QTest::newRow("unchanged flags stored as 1")
            << "Arial,12,1,1" << "Liberation Sans,12,bold italic" << "Liberation Sans,12,bold italic"
            << "Arial,12,1,1";
        QTest::newRow("unchanged installed family")
            << "Liberation Mono,10,-1,0" << "Liberation Mono,10,bold" << "Liberation Mono,10,bold"
            << "Liberation Mono,10,-1,0";
        // The stored 0 is shown as 1, and getting 1 back must not turn the 0 into 1.
        QTest::newRow("unchanged size 0, shown at 1")
            << "Times New Roman,0,0,0" << "Liberation Serif,1,regular" << "Liberation Serif,1,regular"
            << "Times New Roman,0,0,0";
        // Once the family itself changes, the name chosen in the dialog is stored as it stands.
        QTest::newRow("another family") << "Times New Roman,12,0,0" << serif << "Liberation Sans,12,regular"
                                        << "Liberation Sans,12,0,0";
        QTest::newRow("another family and style") << "Times New Roman,12,-1,0" << "Liberation Serif,12,bold"
                                                  << "Liberation Mono,12,italic" << "Liberation Mono,12,0,-1";
        QTest::newRow("another style") << "Times New Roman,12,0,0" << serif << "Liberation Serif,12,bold italic"
                                       << "Times New Roman,12,-1,-1";
        QTest::newRow("back to regular") << "Times New Roman,12,-1,-1" << "Liberation Serif,12,bold italic"
                                         << serif << "Times New Roman,12,0,0";
        QTest::newRow("another size") << "Times New Roman,12,0,0" << serif << "Liberation Serif,16,regular"
                                      << "Times New Roman,16,0,0";
    }
    void fontChoiceStoresWhatChanged()
    {
        QFETCH(QString, stored);
        QFETCH(QString, preset);
        QFETCH(QString, answer);
        QFETCH(QString, expected);
        QVERIFY(openWindow());
        // Done before the dialog opens, because the dialog works on the copy it takes then.
        core::readerSettings().editDisplay([&](core::DisplaySettings& d) { setStoredFont(d, stored); });
        // `after` is the whole current record with only its font fields replaced by the expected
        // ones. Comparing it with the working copy, and after Ok with the settings in effect,
        // catches a change to any other field too.
        core::DisplaySettings after = core::readerSettings().display();
        setStoredFont(after, expected);
        frmoptions* d = openOptions();
        QVERIFY(d);
        m_ui->fontAnswers.enqueue(fontChoice(answer));
        d->cmdChangeFont->click();
        QCOMPARE(m_ui->fontPresets.size(), 1);
        QCOMPARE(fontChoiceText(m_ui->fontPresets[0]), preset);
        QCOMPARE(storedFont(d->WorkingSettings), expected);
        QCOMPARE(d->WorkingSettings, after);
        d->cmdOptions[0]->click();
        QCOMPARE(core::readerSettings().display(), after);
    }

    // Once with Qt's own font dialog: it opens on the face the page shows, offers no effects,
    // and its lists make the choice.
    void qtFontDialog()
    {
        QVERIFY(openWindow());
        // A QPointer turns null when its object is deleted, so the checks below can tell whether
        // the options dialog outlived the font dialog.
        QPointer<frmoptions> d = openOptions();
        QVERIFY(d);
        const core::DisplaySettings before = d->WorkingSettings;
        QStringList selected;
        QStringList effects;
        QSize sample;
        QSize sampleWanted;
        // The first pass only looks and presses OK. The values are copied out of the dialog
        // because it may be gone by the time they are compared.
        QVERIFY(chooseInQtFontDialog(d, [&](QFontDialog* dialog) {
            selected = selectedInLists(dialog);
            effects = visibleEffects(dialog);
            // Qt's own name for the box that shows the sample text.
            if (auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("qt_fontDialog_sampleEdit"))) {
                sample = box->size();
                sampleWanted = box->sizeHint();
            }
        }));
        QCOMPARE(selected, QString(QStringLiteral("Liberation Serif,Regular,12")).split(QLatin1Char(',')));
        QCOMPARE(effects, QStringList());
        // Leaving the effects out does not squeeze the sample beside them.
        QVERIFY2(sample.height() >= sampleWanted.height(),
                 qPrintable(QStringLiteral("sample %1 px high").arg(sample.height())));
        QVERIFY(d);  // the chooser does not take the options dialog with it
        QCOMPARE(d->WorkingSettings, before);

        QVERIFY(chooseInQtFontDialog(d, [](QFontDialog* dialog) {
            const QList<QListView*> lists = dialog->findChildren<QListView*>();
            // The family is picked before the style, since the style list holds the styles of the
            // selected family.
            pick(lists.value(0), QStringLiteral("Liberation Sans"));
            pick(lists.value(1), QStringLiteral("Bold Italic"));
        }));
        QVERIFY(d);
        QCOMPARE(storedFont(d->WorkingSettings), QStringLiteral("Liberation Sans,12,-1,-1"));
        // QFontInfo names the font that is really drawn, so this shows that the choice reached the
        // sample as a real face and not just as a requested name.
        QCOMPARE(QFontInfo(d->txtSample->font()).family(), QStringLiteral("Liberation Sans"));
        QCOMPARE(QFontInfo(d->txtSample->font()).styleName(), QStringLiteral("Bold Italic"));

        // It opens on that choice next, and keeping it keeps it.
        const core::DisplaySettings chosen = d->WorkingSettings;
        QVERIFY(chooseInQtFontDialog(d, [&](QFontDialog* dialog) { selected = selectedInLists(dialog); }));
        QCOMPARE(selected, QString(QStringLiteral("Liberation Sans,Bold Italic,12")).split(QLatin1Char(',')));
        QCOMPARE(d->WorkingSettings, chosen);
        d->cmdOptions[0]->click();
        QCOMPARE(core::readerSettings().display(), chosen);
    }

    // Qt's dialog finds a face by its name, and a family may call its regular face otherwise than
    // "Regular"; a family with a single regular face has bold and italic drawn for it, and the
    // dialog can only open on that face. Keeping the face keeps the settings.
    void qtFontDialogOpensOnTheFaceDrawn_data()
    {
        QTest::addColumn<QString>("family");  // empty: none installed
        QTest::addColumn<QString>("face");
        QTest::addColumn<qint16>("flags");    // bold and italic
        // The first installed family that is drawn under its own name and whose faces fit.
        const auto installed = [](const std::function<bool(const QString&, const QStringList&)>& fits) {
            for (const QString& f : QFontDatabase::families()) {
                // A family that font matching replaces by another would show a different name in
                // the dialog, so it is passed over.
                if (fits(f, QFontDatabase::styles(f)) && QFontInfo(QFont(f)).family() == f)
                    return f;
            }
            return QString();
        };
        QTest::newRow("regular face named Book")
            << installed([](const QString&, const QStringList& styles) {
                   // A family with "Regular" or "Normal" among its styles would let a search by
                   // the usual names succeed, and the row would prove nothing about "Book".
                   return styles.contains(QLatin1String("Book")) && !styles.contains(QLatin1String("Regular"))
                       && !styles.contains(QLatin1String("Normal"));
               })
            << QStringLiteral("Book") << qint16(0);
        // The only style must be neither bold nor italic, so that both have to be drawn
        // artificially when the row asks for them with -1.
        const QString single = installed([](const QString& f, const QStringList& styles) {
            return styles.size() == 1 && !QFontDatabase::bold(f, styles[0]) && !QFontDatabase::italic(f, styles[0]);
        });
        QTest::newRow("single regular face, bold italic asked")
            << single << (single.isEmpty() ? QString() : QFontDatabase::styles(single).value(0)) << qint16(-1);
    }
    void qtFontDialogOpensOnTheFaceDrawn()
    {
        QFETCH(QString, family);
        QFETCH(QString, face);
        QFETCH(qint16, flags);
        // Which fonts are installed depends on the machine; a row without a fitting family is
        // skipped rather than failed.
        if (family.isEmpty())
            QSKIP("No such family is installed");
        QVERIFY(openWindow());
        // The size is not set, so it stays at the default 12 that is expected in the size list
        // below.
        core::readerSettings().editDisplay([&](core::DisplaySettings& current) {
            current.FontName = family;
            current.FontBold = flags;
            current.FontItalic = flags;
        });
        QPointer<frmoptions> d = openOptions();
        QVERIFY(d);
        const core::DisplaySettings before = d->WorkingSettings;
        QStringList selected;
        QVERIFY(chooseInQtFontDialog(d, [&](QFontDialog* dialog) { selected = selectedInLists(dialog); }));
        QCOMPARE(selected, (QStringList{family, face, QStringLiteral("12")}));
        QVERIFY(d);
        // In the second row the dialog stands on the regular face while the stored flags are -1.
        // Pressing OK there must not clear them.
        QCOMPARE(d->WorkingSettings, before);
    }

    void fontSizeIsStoredInWholePoints_data()
    {
        QTest::addColumn<double>("chosen");
        QTest::addColumn<int>("stored");
        // A half goes to the even neighbour: 10.5 becomes 10 and 11.5 becomes 12. Rounding halves
        // up would store 11 here. The other two rows simply go to the nearest whole number.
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
        QCOMPARE(core::readerSettings().display().FontSize, qint16(stored));
        // Read as a double, so a fraction left in the font that is shown would be noticed even
        // though the stored size is whole.
        QCOMPARE(m_window->txtMain->font().pointSizeF(), double(stored));
        QVERIFY(m_window.restart());
        QCOMPARE(core::readerSettings().display().FontSize, qint16(stored));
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
        // The state is taken from the settings and from the window itself, so a change that
        // reached only one of them is found as well.
        const core::DisplaySettings before = core::readerSettings().display();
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
        // Makes sure the edits really arrived in the working copy; otherwise an unchanged window
        // afterwards would prove nothing.
        QCOMPARE(d->WorkingSettings.ParagraphsPerPage, qint16(9));

        if (how == QLatin1String("cancel")) {
            d->cmdOptions[1]->click();
        } else if (how == QLatin1String("esc")) {
            // The key goes where typed input would go, to the widget with the focus, and to the
            // dialog itself when there is none.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
        } else {
            m_window->activateWindow();
            QVERIFY(waitActive(m_window.get()));
        }
        // Retried because the dialog may close only once further events have been handled, as
        // after a change of active window.
        QTRY_VERIFY(!optionsOpen());

        QCOMPARE(core::readerSettings().display(), before);
        QCOMPARE(m_window->txtMain->text(), page);
        QCOMPARE(m_window->txtMain->font(), font);
        QCOMPARE(m_window->txtMain->palette().color(QPalette::Base), back);
        for (int n = 1; n <= 10; ++n)
            QCOMPARE(m_window->mnuPara[n]->isChecked(), n == 4);
    }
};

VELATHRA_TEST_MAIN(TestOptions)
#include "tst_options.moc"
