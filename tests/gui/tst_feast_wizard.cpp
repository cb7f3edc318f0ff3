// The Feast wizard as the reader drives it: its load, the steps, the community name written
// when step 1 is left, the search on a theme, the modal selection dialog, and the output to a
// file or to the printer. The main window's page stays where it was throughout.

#include "core/commands/text_file.h"
#include "core/reader_settings.h"
#include "core/settings.h"
#include "core/feast/feast_logic.h"
#include "gui/feast/frmFeast.h"
#include "gui/feast/frmFeastSelect.h"
#include "gui/platform/common_dialog.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "window_support.h"
#include "test_support.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace testing;
using platform::Answer;

namespace {
const QString crlf = QStringLiteral("\r\n");
// Compared character for character with the saved file, so its spelling has to match what the
// program writes.
const QString marker =
    QStringLiteral("---------INSERT PAGE BEARK HERE (HIGHLIGHT THIS LINE AND PRESS CTRL+ENTER)---------");
// Longer than the 70 characters a list entry takes from a body, so this section shows the cut; the
// other bodies are shorter than that.
const QString longBody = QStringLiteral(
    "Radiance of unity opens this section, which is long enough to be cut at seventy characters and more.");

// "unity" is in the sections 1, 2, 3, 4 and 6 (five), "radiance" in 1, 5 and 8 (three).
QList<FixtureRow> feastRows()
{
    // The page is the ID plus 9, so a mix-up of ID, list row and page shows up in the results.
    // Section 3 has a null number, section 4 holds apostrophes, and section 2 holds two characters
    // outside ASCII for the encoding check.
    return {
        {1, "1", 10, longBody, QVariant()},
        {2, "2", 11, QString::fromUtf8("Short unity \u2014 caf\u00e9."), QVariant()},
        {3, QVariant(), 12, "Unity without a number of its own.", QVariant()},
        {4, "4", 13, "The world's unity is the heart's joy.", QVariant()},
        {5, "5", 14, "Radiance upon radiance.", QVariant()},
        {6, "6", 15, "Unity and justice, 19 days apart.", QVariant()},
        {7, "7", 16, "Nothing here but patience.", QVariant()},
        {8, "8", 17, "Radiance at the end.", QVariant()},
    };
}

}  // namespace

// A test usually runs openWizard, toStep4 and nextOnStep4 in that order, then presses an output
// button on step 5. Message boxes, file names and printer choices come from queues in m_ui, which
// have to be filled before the click that uses them.
class TestFeastWizard : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    // Owned by the test and deleted by hand in cleanup, before m_ui goes, so the scripted services
    // still exist while the window is torn down.
    frmMain* m_main = nullptr;

    // The book file has to exist before this call, since the last step opens its record set.
    // Program state is reset before the settings are loaded, so nothing from the test before
    // carries over. False means that the form did not load or the book did not open.
    bool openMain()
    {
        testing::resetProgramState();
        core::LoadSettings();
        m_main = new frmMain;
        if (!m_main->Form_Load())
            return false;
        m_main->show();
        return m_main->openRecordSet();
    }

    // Goes through the main window's own command and then looks the wizard up by name. The result
    // is null when no window of that name and type is open.
    frmFeast* openWizard()
    {
        m_main->showFeastWizard();
        return qobject_cast<frmFeast*>(m_main->openWindow(QStringLiteral("frmFeast")));
    }

    static void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // From step 1 to step 4 with the theme typed and the number of writings chosen.
    static void toStep4(frmFeast* wizard, const QString& theme, int number)
    {
        // Three clicks lead from step 1 to step 4. Leaving step 1 also stores the community name,
        // which communityNameIsTakenAtOk relies on.
        for (int i = 0; i < 3; ++i)
            click(wizard->cmdNext[i]);
        // The box lists 1 to 19, so the number 5 is at index 4; number has to stay within that
        // range.
        wizard->cmbNumber->setCurrentIndex(number - 1);
        wizard->txtConcept->setText(theme);
    }

    // Presses Next on step 4; act runs on the selection dialog while it is open and must close
    // it. True when the dialog opened.
    static bool nextOnStep4(frmFeast* wizard, const std::function<void(frmFeastSelect*)>& act)
    {
        bool opened = false;
        // Queued before the click, because the click does not return while the modal dialog is
        // open. The timer then fires inside the dialog's own event loop and can work on it from
        // there.
        QTimer::singleShot(0, wizard, [&] {
            auto* dialog = wizard->findChild<frmFeastSelect*>();
            if (!dialog || !dialog->isVisible())
                return;
            opened = true;
            act(dialog);
            // Whatever act did, a dialog still open would hang the test.
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        click(wizard->cmdNext[3]);
        // When no dialog opened, the timer is still pending here. It has to fire before the
        // return, since its function holds references to opened and act, which end with this call.
        QCoreApplication::processEvents();
        return opened;
    }

    static void clickEntry(frmFeastSelect* dialog, int row)
    {
        // The click goes to the viewport, whose coordinates visualItemRect uses. The list is in
        // multi-selection mode, so clicking a second row adds it and leaves the first one
        // selected.
        QListWidget* list = dialog->lstFeast;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    // Selects the given list rows and presses Ok.
    static std::function<void(frmFeastSelect*)> choose(const QList<int>& rows)
    {
        // The rows are captured by value because the returned function runs after choose has
        // ended. Button 1 is Ok and button 0 is Cancel.
        return [rows](frmFeastSelect* dialog) {
            for (int r : rows)
                clickEntry(dialog, r);
            click(dialog->cmdFeastSelect[1]);
        };
    }

    QString header(const QString& community, const QString& feastName) const
    {
        return community + "  -  The Feast of " + feastName;
    }

private slots:
    void init()
    {
        m_ui = std::make_unique<ScriptedServices>();
        // A fixed date keeps the preselected feast the same on whatever day the tests run; many
        // expected headers contain "Grandeur (May 17)" for this reason.
        m_ui->todayValue = QDate(2025, 5, 8);
        frmMain::setEndProgramHook([] {});
        TestEnvironment::instance().clearSettings();
        // Written before openMain, which opens this file.
        makeFixtureBook(workBookPath(), feastRows());
        QVERIFY(openMain());
    }
    // Qt Test runs this after a failed test too. A null m_main, as atMost500Entries leaves it for
    // a while, does no harm to the delete.
    void cleanup()
    {
        delete m_main;
        m_main = nullptr;
        m_ui.reset();
    }

    void loadShowsStepOneWithItsDefaults()
    {
        core::readerSettings().setCommunityName("Assembly of Testville");
        frmFeast* wizard = openWizard();
        QVERIFY(wizard);
        QCOMPARE(wizard->windowTitle(), QStringLiteral("19-Day Feast Preparation Wizard"));
        QCOMPARE(wizard->lblStep->text(), QStringLiteral("Step"));
        QCOMPARE(wizard->lblStepNumber->text(), QStringLiteral("1 of 5"));
        QVERIFY(wizard->famFeast[0]->isVisible());
        for (int i = 1; i < 5; ++i)
            QVERIFY(!wizard->famFeast[i]->isVisible());
        QCOMPARE(wizard->txtCommunityName->text(), QStringLiteral("Assembly of Testville"));
        // The caret stands behind the last character, so typing continues the stored name.
        QCOMPARE(wizard->txtCommunityName->textCursor().position(), QStringLiteral("Assembly of Testville").size());
        QCOMPARE(wizard->cmbFeastname->count(), 19);
        // The feasts follow the year from March 21, so the one on March 2 comes last, at index 18.
        QCOMPARE(wizard->cmbFeastname->itemText(0), QStringLiteral("Splendor (March 21)"));
        QCOMPARE(wizard->cmbFeastname->itemText(18), QStringLiteral("Loftiness (March 2)"));
        QVERIFY(!wizard->cmbFeastname->isEditable());
        // Today (May 8) comes through the platform seam.
        QCOMPARE(wizard->cmbFeastname->currentText(), QStringLiteral("Grandeur (May 17)"));
        QCOMPARE(wizard->cmbNumber->count(), 19);
        QCOMPARE(wizard->cmbNumber->itemText(18), QStringLiteral("19"));
        QCOMPARE(wizard->cmbNumber->currentText(), QStringLiteral("5"));
        QCOMPARE(wizard->famFeast[3]->title(), QStringLiteral("Topic for this Feast"));
        // The label indexes do not follow the steps: label 2 belongs to step 4 and label 3 to step
        // 3.
        QCOMPARE(wizard->Label1[2]->parentWidget(), wizard->famFeast[3]);
        QCOMPARE(wizard->Label1[3]->parentWidget(), wizard->famFeast[2]);
        // Neither default nor auto-default, so Enter cannot press a button and move the wizard on
        // by accident; escapeAndEnterDoNothing checks the effect.
        for (QPushButton* b : wizard->findChildren<QPushButton*>())
            QVERIFY2(!b->isDefault() && !b->autoDefault(), qPrintable(b->objectName()));
        QCOMPARE(wizard->cmdNext[2]->text(), QStringLiteral(">> &Next"));
        QCOMPARE(wizard->cmdPrevious[3]->text(), QStringLiteral("<< Previous"));
        QCOMPARE(wizard->cmdOutput[1]->text(), QStringLiteral("&Save to Disk"));
        QCOMPARE(wizard->cmdcancel->parentWidget(), wizard->famFeast[4]);
        // Opened again while open: the same window.
        m_main->showFeastWizard();
        QCOMPARE(m_main->findChildren<frmFeast*>().size(), 1);
    }

    void escapeAndEnterDoNothing()
    {
        frmFeast* wizard = openWizard();
        QTest::keyClick(wizard, Qt::Key_Escape);
        QTest::keyClick(wizard, Qt::Key_Return);
        // Lets a close that was only queued take place, so that the visibility check after it
        // means something.
        QCoreApplication::processEvents();
        QVERIFY(wizard->isVisible());
        QCOMPARE(wizard->currentStep(), 1);
    }

    void communityNameIsStoredWhenStepOneIsLeft()
    {
        frmFeast* wizard = openWizard();
        // The box takes several lines, and the line break has to survive both the store and the
        // settings file.
        wizard->txtCommunityName->setText("Line one\r\nLine two");
        click(wizard->cmdNext[0]);
        QCOMPARE(wizard->currentStep(), 2);
        QCOMPARE(wizard->lblStepNumber->text(), QStringLiteral("2 of 5"));
        QCOMPARE(core::readerSettings().communityName(), QStringLiteral("Line one\r\nLine two"));
        QVERIFY(fileBytes(TestEnvironment::instance().settingsFile()).contains("Communityname"));
        // The name is emptied in memory first, so the value read after LoadSettings can only have
        // come from the file.
        core::readerSettings().setCommunityName(QString());
        core::LoadSettings();
        QCOMPARE(core::readerSettings().communityName(), QStringLiteral("Line one\r\nLine two"));
    }

    // The two button arrays are offset: cmdNext[i] leaves step i + 1, while cmdPrevious[i] leaves
    // step i + 2. So cmdPrevious[2] leads from step 4 back to step 3.
    void nextAndPreviousByIndexKeepTheInputs()
    {
        frmFeast* wizard = openWizard();
        click(wizard->cmdNext[0]);
        wizard->cmbFeastname->setCurrentIndex(6);
        click(wizard->cmdNext[1]);
        QCOMPARE(wizard->currentStep(), 3);
        QVERIFY(wizard->famFeast[2]->isVisible() && !wizard->famFeast[1]->isVisible());
        wizard->cmbNumber->setCurrentIndex(2);
        click(wizard->cmdNext[2]);
        QCOMPARE(wizard->currentStep(), 4);
        wizard->txtConcept->setText("unity");
        click(wizard->cmdPrevious[2]);
        QCOMPARE(wizard->currentStep(), 3);
        click(wizard->cmdPrevious[1]);
        QCOMPARE(wizard->currentStep(), 2);
        click(wizard->cmdPrevious[0]);
        QCOMPARE(wizard->currentStep(), 1);
        QCOMPARE(wizard->lblStepNumber->text(), QStringLiteral("1 of 5"));
        // Index 6 and index 2 differ from the defaults, so a step that filled its controls again
        // on the way back would be noticed.
        QCOMPARE(wizard->cmbFeastname->currentIndex(), 6);
        QCOMPARE(wizard->cmbNumber->currentIndex(), 2);
        QCOMPARE(wizard->txtConcept->text(), QStringLiteral("unity"));
    }

    void blankThemeAsksForAConcept()
    {
        frmFeast* wizard = openWizard();
        toStep4(wizard, "   ", 5);
        // False shows that no dialog came up, so the function made by choose never ran. Three
        // blanks count as no theme at all.
        QVERIFY(!nextOnStep4(wizard, choose({0})));
        QCOMPARE(m_ui->messageTexts(), QStringList{"Please enter a concept or theme for this Feast."});
        QCOMPARE(m_ui->messages.at(0).title, QStringLiteral("Velathra"));
        QCOMPARE(m_ui->messages.at(0).icon, platform::Icon::Information);
        QCOMPARE(wizard->currentStep(), 4);
    }

    void themeFoundNowhere()
    {
        frmFeast* wizard = openWizard();
        toStep4(wizard, "zebra", 1);
        QVERIFY(!nextOnStep4(wizard, choose({0})));
        QCOMPARE(m_ui->messageTexts(), QStringList{"Sorry, there were no sections containing your text."});
        QCOMPARE(m_ui->messages.at(0).icon, platform::Icon::Information);
        QCOMPARE(wizard->currentStep(), 4);
        // A search without a hit must not leave the wizard's record set narrowed to nothing: it
        // covers the whole book again, with its 8 sections.
        QVERIFY(wizard->datFeast()->isWholeBook());
        QCOMPARE(wizard->datFeast()->RecordCount(), 8);
    }

    void fewerFoundThanRequested_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<int>("requested");
        QTest::addColumn<QStringList>("question");  // empty: nothing asked
        QTest::addColumn<int>("answer");            // Answer given to the question
        QTest::addColumn<int>("listed");            // -1: the dialog does not open
        // "radiance" is in sections 1, 5 and 8, so 3 are found for 5 requested. The text is
        // compared literally, down to its two blanks before the 5.
        const QString q = "Only 3 Writtings were found, while you requested  5\r\n\r\nContinue on?";
        QTest::newRow("3 of 5, Yes") << "radiance" << 5 << QStringList{q} << int(Answer::Yes) << 3;
        QTest::newRow("3 of 5, No") << "radiance" << 5 << QStringList{q} << int(Answer::No) << -1;
        // Five found for five requested is enough, so the question comes only when the number
        // found is really smaller.
        QTest::newRow("exactly as many") << "unity" << 5 << QStringList{} << 0 << 5;
        // The number requested is no upper limit for the list: with 2 requested, the five found
        // are still offered.
        QTest::newRow("more than requested") << "unity" << 2 << QStringList{} << 0 << 5;
        // Found only if the blanks are trimmed, since no body has two blanks before or after the
        // word.
        QTest::newRow("blanks around the theme") << "  radiance  " << 3 << QStringList{} << 0 << 3;
    }
    void fewerFoundThanRequested()
    {
        QFETCH(QString, theme);
        QFETCH(int, requested);
        QFETCH(QStringList, question);
        QFETCH(int, answer);
        QFETCH(int, listed);
        frmFeast* wizard = openWizard();
        toStep4(wizard, theme, requested);
        // Queued for the rows without a question as well, where it simply stays unused.
        m_ui->answers.enqueue(Answer(answer));
        // Stays -1 when the dialog does not open, which is the value the "No" row expects in
        // listed.
        int count = -1;
        const bool opened = nextOnStep4(wizard, [&](frmFeastSelect* dialog) {
            count = dialog->lstFeast->count();
            // Cancel leaves the wizard on step 4, so the last check holds for the rows with a
            // dialog and for the one without.
            click(dialog->cmdFeastSelect[0]);
        });
        QCOMPARE(m_ui->messageTexts(), question);
        if (!question.isEmpty()) {
            QCOMPARE(m_ui->messages.at(0).icon, platform::Icon::Question);
            QCOMPARE(m_ui->messages.at(0).buttons, platform::Buttons::YesNo);
            QCOMPARE(m_ui->messages.at(0).title, QStringLiteral("Velathra"));
        }
        QCOMPARE(opened, listed >= 0);
        QCOMPARE(count, listed);
        QCOMPARE(wizard->currentStep(), 4);
    }

    void selectionDialogListsTheFoundSections()
    {
        frmFeast* wizard = openWizard();
        toStep4(wizard, "unity", 5);
        // The values are gathered in the function and compared afterwards. A failing QVERIFY
        // inside it would return from that function alone and not end the test.
        QStringList entries;
        QList<QVariant> ids;
        QString title, frame;
        bool multi = false, okDefault = false;
        QVERIFY(nextOnStep4(wizard, [&](frmFeastSelect* dialog) {
            for (int i = 0; i < dialog->lstFeast->count(); ++i)
                entries << dialog->lstFeast->item(i)->text();
            ids = dialog->FeastSelectIDs;
            title = dialog->windowTitle();
            frame = dialog->famFeast->title();
            multi = dialog->lstFeast->selectionMode() == QAbstractItemView::MultiSelection;
            okDefault = dialog->cmdFeastSelect[1]->isDefault();
            QTest::keyClick(dialog, Qt::Key_Escape);
        }));
        QCOMPARE(title, QStringLiteral("Select those Writtings for your Feast"));
        QCOMPARE(frame, QStringLiteral("Click on those Writings you would like."));
        QVERIFY(multi);
        QVERIFY(okDefault);
        QCOMPARE(entries.size(), 5);
        QCOMPARE(entries.at(0), "Page: 10    " + longBody.left(70) + "...");
        // The three dots are added to bodies shorter than 70 characters too, so a sentence with
        // its own full stop ends in four.
        QCOMPARE(entries.at(1), QString::fromUtf8("Page: 11    Short unity \u2014 caf\u00e9...."));
        QCOMPARE(entries.at(4), QStringLiteral("Page: 15    Unity and justice, 19 days apart...."));
        // The IDs run parallel to the list rows. Section 5 has no "unity", so row 4 stands for ID
        // 6; whatever maps a row to its section has to go through this list.
        QCOMPARE(ids, (QList<QVariant>{1, 2, 3, 4, 6}));
        // Esc is Cancel: no writing, still step 4.
        QVERIFY(wizard->FeastWritings.isEmpty());
        QCOMPARE(wizard->currentStep(), 4);
    }

    void okWithoutSelectionKeepsTheDialogOpen()
    {
        frmFeast* wizard = openWizard();
        toStep4(wizard, "unity", 5);
        // Planted as an earlier result, so that the press on Ok has something to replace.
        wizard->FeastWritings = QStringList{"earlier"};
        bool stillOpen = false;
        bool emptied = false;
        QVERIFY(nextOnStep4(wizard, [&](frmFeastSelect* dialog) {
            click(dialog->cmdFeastSelect[1]);
            stillOpen = dialog->isVisible();
            // Ok without a selection leaves a list that is present but empty, which is not the
            // same as no list at all.
            emptied = dialog->chosenWritings() && dialog->chosenWritings()->isEmpty();
            click(dialog->cmdFeastSelect[0]);
        }));
        QVERIFY(stillOpen);
        QVERIFY(emptied);
        QCOMPARE(m_ui->messageTexts(), QStringList{"Please select at least one item please."});
        QCOMPARE(m_ui->messages.at(0).title, QStringLiteral("Velathra"));
        QCOMPARE(wizard->currentStep(), 4);
    }

    void entriesTwoAndFiveGiveThatOrderInTheFile()
    {
        frmFeast* wizard = openWizard();
        toStep4(wizard, "unity", 5);
        // Chosen out of order: the list order decides.
        QVERIFY(nextOnStep4(wizard, choose({4, 1})));
        QCOMPARE(wizard->currentStep(), 5);
        QCOMPARE(wizard->lblStepNumber->text(), QStringLiteral("5 of 5"));
        const QString head = header(wizard->txtCommunityName->text(), "Grandeur (May 17)");
        // A writing has five lines: header, blank, number with two blanks and the body, blank,
        // page. The page line carries the section's page, 11 and 15 here, not its ID.
        const QStringList expected = {
            head + crlf + crlf + QString::fromUtf8("2  Short unity \u2014 caf\u00e9.") + crlf + crlf + "Velathra p.11",
            head + crlf + crlf + "6  Unity and justice, 19 days apart." + crlf + crlf + "Velathra p.15"};
        QCOMPARE(wizard->FeastWritings, expected);

        const QString file = workFile("two.txt");
        m_ui->saveNames.enqueue(file);
        // A QPointer turns null once the wizard is deleted, so the test can see the end of the
        // window without touching freed memory.
        QPointer<frmFeast> alive(wizard);
        click(wizard->cmdOutput[1]);
        const QByteArray bytes = fileBytes(file);
        // The marker follows the last writing as well, so it is an ending and not a separator
        // between two writings.
        QCOMPARE(bytes, core::commands::encodeTextFile(expected.at(0) + crlf + crlf + marker + crlf + crlf +
                                                 expected.at(1) + crlf + crlf + marker + crlf + crlf));
        QTRY_VERIFY(!alive);
    }

    void communityNameIsTakenAtOk()
    {
        core::readerSettings().setCommunityName("First name");
        frmFeast* wizard = openWizard();
        toStep4(wizard, "unity", 5);
        // Edited after step 1 was left: the header follows the box, the store keeps the old name.
        wizard->txtCommunityName->setText("Changed name");
        // The feast is changed after step 2 was left, so the header shows that both controls are
        // read when Ok is pressed.
        wizard->cmbFeastname->setCurrentIndex(0);
        QVERIFY(nextOnStep4(wizard, choose({0})));
        QCOMPARE(wizard->FeastWritings.size(), 1);
        QVERIFY(wizard->FeastWritings.at(0).startsWith("Changed name  -  The Feast of Splendor (March 21)\r\n"));
        QCOMPARE(core::readerSettings().communityName(), QStringLiteral("First name"));
    }

    void nullRomanStartsWithTwoBlanks()
    {
        frmFeast* wizard = openWizard();
        toStep4(wizard, "unity", 5);
        QVERIFY(nextOnStep4(wizard, choose({2})));
        QCOMPARE(wizard->FeastWritings.size(), 1);
        const QStringList lines = wizard->FeastWritings.at(0).split(crlf);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines.at(2), QStringLiteral("  Unity without a number of its own."));
        QCOMPARE(lines.at(4), QStringLiteral("Velathra p.12"));
    }

    void oneWritingFileByteForByte()
    {
        core::readerSettings().setCommunityName("Assembly of Testville");
        frmFeast* wizard = openWizard();
        toStep4(wizard, "unity", 5);
        QVERIFY(nextOnStep4(wizard, choose({1})));
        const QString file = workFile("one.txt");
        // Removed first, because a file left by an earlier run would bring up the overwrite
        // question and a second message.
        QFile::remove(file);
        m_ui->saveNames.enqueue(file);
        QPointer<frmFeast> alive(wizard);
        click(wizard->cmdOutput[1]);

        QCOMPARE(m_ui->saveDialogs.size(), 1);
        QCOMPARE(m_ui->saveDialogs.at(0).title, QStringLiteral("Save Feast Writings"));
        QCOMPARE(m_ui->saveDialogs.at(0).filter, QStringLiteral("Text File (*.txt)|*.txt"));
        QCOMPARE(m_ui->saveDialogs.at(0).initialFolder, platform::defaultSaveFolder());
        // Written out as bytes instead of calling encodeTextFile, so the encoding itself is
        // tested: the dash has to become the single byte 97 hex and the accented e the byte E9
        // hex. Both escapes are followed by a character that is no hex digit, which ends them in
        // time.
        const QByteArray expected = "Assembly of Testville  -  The Feast of Grandeur (May 17)\r\n"
                                    "\r\n"
                                    "2  Short unity \x97 caf\xe9.\r\n"
                                    "\r\n"
                                    "Velathra p.11\r\n"
                                    "\r\n"
                                    "---------INSERT PAGE BEARK HERE (HIGHLIGHT THIS LINE AND PRESS CTRL+ENTER)---------\r\n"
                                    "\r\n";
        QCOMPARE(fileBytes(file), expected);
        QCOMPARE(m_ui->messages.size(), 1);
        QCOMPARE(m_ui->messages.at(0).text,
                 "Done. Now exit this program and go to your copy of Microsoft Word, or Lotus Word Pro, or "
                 "WordPerfect etc. and load the file: \r\n\r\n" + file + " to edit it.");
        QCOMPARE(m_ui->messages.at(0).icon, platform::Icon::Information);
        QCOMPARE(m_ui->messages.at(0).title, QStringLiteral("Velathra"));
        // The dialog object belongs to the main window and outlives the wizard, so its CancelError
        // has to be off again for the next user.
        QVERIFY(!m_main->cdlPrint->CancelError);
        QTRY_VERIFY(!alive);
    }

    void existingFile_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("replaced");
        QTest::newRow("No writes nothing") << int(Answer::No) << false;
        QTest::newRow("Yes replaces the file") << int(Answer::Yes) << true;
    }
    void existingFile()
    {
        QFETCH(int, answer);
        QFETCH(bool, replaced);
        frmFeast* wizard = openWizard();
        toStep4(wizard, "radiance", 1);
        // Row 2 of the "radiance" hits is section 8, whose body is looked for in the file below.
        QVERIFY(nextOnStep4(wizard, choose({2})));
        const QString file = workFile("existing.txt");
        writeFile(file, "old content");
        m_ui->saveNames.enqueue(file);
        m_ui->answers.enqueue(Answer(answer));
        QPointer<frmFeast> alive(wizard);
        click(wizard->cmdOutput[1]);
        QVERIFY(m_ui->messages.size() >= 1);
        QCOMPARE(m_ui->messages.at(0).text, QStringLiteral("File Exists. Overwrite it?"));
        QCOMPARE(m_ui->messages.at(0).icon, platform::Icon::Question);
        QCOMPARE(m_ui->messages.at(0).buttons, platform::Buttons::YesNo);
        QCOMPARE(m_ui->messages.at(0).title, QStringLiteral("Velathra"));
        // "No" ends after the question; "Yes" brings one more message once the file is written.
        QCOMPARE(m_ui->messages.size(), replaced ? 2 : 1);
        const QByteArray bytes = fileBytes(file);
        // The wizard's text box is still read here, so this has to stay ahead of the wait for the
        // wizard's deletion below.
        if (replaced)
            QVERIFY(bytes.startsWith(wizard->txtCommunityName->text().toLatin1()) && bytes.contains("Radiance at the end."));
        else
            QCOMPARE(bytes, QByteArray("old content"));
        QVERIFY(!m_main->cdlPrint->CancelError);
        // The wizard goes away after "No" as well: declining the overwrite ends it just as saving
        // does.
        QTRY_VERIFY(!alive);
    }

    void saveDialogCancelledStillCloses()
    {
        frmFeast* wizard = openWizard();
        toStep4(wizard, "radiance", 1);
        // No file name is queued in this test, which the scripted save dialog answers as a cancel.
        QVERIFY(nextOnStep4(wizard, choose({0})));
        QPointer<frmFeast> alive(wizard);
        click(wizard->cmdOutput[1]);
        QCOMPARE(m_ui->saveDialogs.size(), 1);
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(!m_main->cdlPrint->CancelError);
        QTRY_VERIFY(!alive);
    }

    void cancellingThePrintDialogPrintsNothing()
    {
        frmFeast* wizard = openWizard();
        toStep4(wizard, "radiance", 1);
        QVERIFY(nextOnStep4(wizard, choose({0, 1})));
        const QString pdf = workFile("cancelled.pdf");
        QFile::remove(pdf);
        // The fields are accepted or not, the number of copies, and the file to print into. The
        // file name is given although the dialog is cancelled, so a stray print job would leave a
        // file to be found.
        m_ui->printAnswers.enqueue({false, 1, pdf});
        click(wizard->cmdOutput[0]);
        QCOMPARE(m_ui->printDialogs, 1);
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(!m_main->cdlPrint->CancelError);
        QCoreApplication::processEvents();
        // Printing differs from saving here: after a cancelled print dialog the wizard stays open
        // on step 5, so the reader can still save or try again.
        QVERIFY(wizard->isVisible());
        QCOMPARE(wizard->currentStep(), 5);
    }

    void threeWritingsPrintThreePages_data()
    {
        QTest::addColumn<int>("copies");
        QTest::newRow("one copy") << 1;
        QTest::newRow("two copies") << 2;
    }
    void threeWritingsPrintThreePages()
    {
        QFETCH(int, copies);
        frmFeast* wizard = openWizard();
        toStep4(wizard, "radiance", 1);
        QVERIFY(nextOnStep4(wizard, choose({0, 1, 2})));
        QCOMPARE(wizard->FeastWritings.size(), 3);
        const QString pdf = workFile("three.pdf");
        // The first job keeps the chosen name and the later ones get -2 and -3 before the
        // extension, so no job overwrites the one before it.
        const QStringList files = {pdf, workFile("three-2.pdf"), workFile("three-3.pdf")};
        for (const QString& f : files)
            QFile::remove(f);
        m_ui->printAnswers.enqueue({true, copies, pdf});
        click(wizard->cmdOutput[0]);
        QCOMPARE(m_ui->printDialogs, 1);
        // Each writing is a job of its own; printed into a file, every job keeps its pages.
        int pages = 0;
        for (const QString& f : files) {
            // A writing fills one page, so a file has as many pages as there are copies: with two
            // copies, three files of 2 pages and 6 pages in total.
            QCOMPARE(pdfPageCount(f), copies);
            pages += pdfPageCount(f);
        }
        QCOMPARE(pages, 3 * copies);
        // The numbered names were for the jobs only; afterwards the printer holds the chosen name
        // again, not "three-3.pdf".
        QCOMPARE(m_main->cdlPrint->printer().outputFileName(), pdf);
        QVERIFY(m_ui->messages.isEmpty());
        QVERIFY(!m_main->cdlPrint->CancelError);
        QCoreApplication::processEvents();
        QVERIFY(wizard->isVisible());
        QCOMPARE(wizard->currentStep(), 5);
    }

    void themeWithAnApostrophe()
    {
        frmFeast* wizard = openWizard();
        // The apostrophe has to reach the search as part of the text. One section is requested and
        // one found, so no question gets in the way.
        toStep4(wizard, "world's", 1);
        QStringList entries;
        QVERIFY(nextOnStep4(wizard, [&](frmFeastSelect* dialog) {
            for (int i = 0; i < dialog->lstFeast->count(); ++i)
                entries << dialog->lstFeast->item(i)->text();
            click(dialog->cmdFeastSelect[0]);
        }));
        QCOMPARE(entries, QStringList{"Page: 13    The world's unity is the heart's joy...."});
        QVERIFY(m_ui->messages.isEmpty());
    }

    void closingTheSelectionByItsCloseButton_data()
    {
        // Where the earlier choice of this run was made: nowhere, in this wizard, or in a wizard
        // finished and closed before this one was opened.
        QTest::addColumn<int>("earlierChoice");
        QTest::newRow("without an earlier choice") << 0;
        QTest::newRow("with an earlier choice") << 1;
        QTest::newRow("with a choice of an earlier wizard") << 2;
    }
    void closingTheSelectionByItsCloseButton()
    {
        QFETCH(int, earlierChoice);
        frmFeast* wizard = openWizard();
        toStep4(wizard, "unity", 5);
        // Stays empty when there was no earlier choice, which is then also the expected result.
        QStringList before;
        if (earlierChoice > 0) {
            QVERIFY(nextOnStep4(wizard, choose({3})));
            QCOMPARE(wizard->currentStep(), 5);
            before = wizard->FeastWritings;
            QCOMPARE(before.size(), 1);
        }
        if (earlierChoice == 2) {
            // "&Cancel" on step 5 closes the wizard for good; the next one starts at step 1.
            QPointer<frmFeast> first(wizard);
            click(wizard->cmdcancel);
            QTRY_VERIFY(!first);
            wizard = openWizard();
            QVERIFY(wizard);
            QCOMPARE(wizard->currentStep(), 1);
            // A different theme with exactly as many hits as requested: no question comes up, and
            // the kept writing cannot be mistaken for one from this list.
            toStep4(wizard, "radiance", 3);
        } else if (earlierChoice == 1) {
            click(wizard->cmdPrevious[3]);
        }
        QCOMPARE(wizard->currentStep(), 4);
        QVERIFY(nextOnStep4(wizard, [](frmFeastSelect* dialog) {
            // An entry is selected before the close, to show that a selection without Ok is not
            // taken over.
            clickEntry(dialog, 0);
            dialog->close();
        }));
        // Closing the dialog leaves the earlier writings as they were, even those chosen in a
        // wizard that no longer exists. They therefore have to be kept outside the single wizard.
        QCOMPARE(wizard->FeastWritings, before);
        // With writings at hand the wizard goes on to step 5 as after Ok; without any it stays on
        // step 4.
        QCOMPARE(wizard->currentStep(), earlierChoice > 0 ? 5 : 4);
        QVERIFY(wizard->findChildren<frmFeastSelect*>().isEmpty());
    }

    void cancelDropsAnEarlierChoice()
    {
        frmFeast* wizard = openWizard();
        toStep4(wizard, "unity", 5);
        QVERIFY(nextOnStep4(wizard, choose({0})));
        click(wizard->cmdPrevious[3]);
        // Cancel empties the writings, unlike the window's close button, which keeps them.
        QVERIFY(nextOnStep4(wizard, [](frmFeastSelect* dialog) { click(dialog->cmdFeastSelect[0]); }));
        QVERIFY(wizard->FeastWritings.isEmpty());
        QCOMPARE(wizard->currentStep(), 4);
    }

    void theReadingPositionStaysWhereItWas()
    {
        core::RecordSet& records = m_main->records();
        // A section away from the start of the book, so a jump back to the first one would be
        // seen.
        records.FindFirst("ID = 7");
        const qint64 row = records.currentRowId();
        const QString page = m_main->pageText();
        const QString caption = m_main->windowTitle();
        frmFeast* wizard = openWizard();
        toStep4(wizard, "unity", 1);
        QVERIFY(nextOnStep4(wizard, choose({0, 3})));
        // One writing was requested and two were chosen: the number does not limit the selection.
        QCOMPARE(wizard->FeastWritings.size(), 2);
        QCOMPARE(records.currentRowId(), row);
        QVERIFY(records.isWholeBook());
        QCOMPARE(m_main->pageText(), page);
        QCOMPARE(m_main->windowTitle(), caption);
        // The wizard searches in a record set of its own, which is why the main window's position
        // can stay untouched.
        QVERIFY(&records != wizard->datFeast());
    }

    void atMost500Entries()
    {
        // The window made by init has the small book open, so it goes before the file is written
        // anew.
        delete m_main;
        m_main = nullptr;
        QList<FixtureRow> rows;
        // One section more than the list takes, each with the theme in it.
        for (int i = 1; i <= 501; ++i)
            rows.append({i, QString::number(i), i, QStringLiteral("Unity %1.").arg(i), QVariant()});
        makeFixtureBook(workBookPath(), rows);
        QVERIFY(openMain());
        frmFeast* wizard = openWizard();
        toStep4(wizard, "unity", 5);
        int count = 0;
        QString title, last;
        QVERIFY(nextOnStep4(wizard, [&](frmFeastSelect* dialog) {
            count = dialog->lstFeast->count();
            title = dialog->windowTitle();
            last = dialog->lstFeast->item(count - 1)->text();
            click(dialog->cmdFeastSelect[0]);
        }));
        // The first 500 hits stay in book order and section 501 is left out; the window title
        // tells the reader so in place of its usual text.
        QCOMPARE(count, 500);
        QCOMPARE(title, QStringLiteral("Only 500 headers can be shown"));
        QCOMPARE(last, QStringLiteral("Page: 500    Unity 500...."));
    }
};

VELATHRA_TEST_MAIN(TestFeastWizard)
#include "tst_feast_wizard.moc"
