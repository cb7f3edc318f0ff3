// The keyboard: Tab and Shift+Tab walk every window in the order the reader sees its controls,
// and the multi-line text boxes pass Tab on instead of typing it.

#include "core/reader_settings.h"
#include "gui/feast/frmFeast.h"
#include "gui/feast/frmFeastSelect.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "scripted_services.h"
#include "test_support.h"
#include "window_support.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace testing;

namespace {

// The design name of the control that has the focus: a part of a control (the typing field of
// a list box the reader may type into) answers for the control.
QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    while (w && (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))))
        w = w->parentWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

// The names met by pressing the key as many times as the chain is long, from its first control.
QStringList walk(int times, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QStringList met;
    for (int i = 0; i < times; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            break;
        QTest::keyClick(focus, key, modifiers);
        met << focusName();
    }
    return met;
}

QStringList names(const char* list)
{
    return QString::fromLatin1(list).split(QLatin1Char(' '));
}

// "Any Part" is selected at start: of the two option buttons Tab stops at it.
const char* const kMainChain =
    "txtMain txtNote txtFind optFind_1 cmdFind_1 cmdFind_0 cmdFind_2 cmdFind_3 datMain_first "
    "datMain_previous datMain_next datMain_last hsbMain cmdQuery_0 cmdQuery_1 cmbGoto cmdGoTo";

}  // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

    std::unique_ptr<ScriptedServices> m_ui;
    std::unique_ptr<frmMain> m_main;

    bool openMain(bool viewNote = true)
    {
        m_main = startMainWindow([viewNote] { core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.ViewNote = viewNote; }); });
        // Its own activation settles before a dialog opened over it asks for the front.
        return m_main && QTest::qWaitForWindowActive(m_main.get());
    }

    // Walks the wizard to its last step as the reader does: through the selection dialog, with
    // one writing picked.
    static bool toOutputStep(frmFeast* wizard)
    {
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(wizard->cmdNext[i], Qt::LeftButton);
        wizard->cmbNumber->setCurrentIndex(0);
        wizard->txtConcept->setText(QStringLiteral("body"));
        QTimer::singleShot(0, wizard, [wizard] {
            auto* dialog = wizard->findChild<frmFeastSelect*>();
            if (!dialog)
                return;
            dialog->lstFeast->item(0)->setSelected(true);
            QTest::mouseClick(dialog->cmdFeastSelect[1], Qt::LeftButton);
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        QTest::mouseClick(wizard->cmdNext[3], Qt::LeftButton);
        return wizard->currentStep() == 5;
    }

    // Opens the window of the row and returns it; the wizard at the step of the row.
    QWidget* openRowWindow(const QString& window, int step)
    {
        QWidget* w = openProgramWindow(*m_main, window);
        auto* wizard = qobject_cast<frmFeast*>(w);
        if (!wizard || window != QLatin1String("frmFeast"))
            return w;
        if (step == 5)
            return toOutputStep(wizard) ? wizard : nullptr;
        for (int i = 0; i < step - 1; ++i)
            QTest::mouseClick(wizard->cmdNext[i], Qt::LeftButton);
        return wizard->currentStep() == step ? wizard : nullptr;
    }

    // The window of the row on the screen and active, as the reader has it before pressing a key;
    // null when it did not open or did not become active.
    QWidget* openActive(const QString& window, int step)
    {
        QWidget* w = openRowWindow(window, step);
        if (!w || !QTest::qWaitForWindowExposed(w))
            return nullptr;
        w->activateWindow();
        return QTest::qWaitForWindowActive(w) ? w : nullptr;
    }

private slots:
    void initTestCase()
    {
        m_ui = std::make_unique<ScriptedServices>();
        frmMain::setEndProgramHook([] {});
        makeFixtureBook(workBookPath(), simpleRows(12));
    }

    void cleanup()
    {
        closeOtherWindows(m_main.get());
        m_main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TestEnvironment::instance().clearSettings();
    }

    void tabChain_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("viewNote");
        QTest::addColumn<QStringList>("chain");

        QTest::newRow("main window") << "frmMain" << 0 << true << names(kMainChain);
        QStringList withoutNote = names(kMainChain);
        withoutNote.removeAll(QStringLiteral("txtNote"));
        QTest::newRow("main window, note pane off") << "frmMain" << 0 << false << withoutNote;
        QTest::newRow("query") << "frmQuery" << 0 << true
                               << names("chkHeader txtQuery_0 cboAndOr_0 txtQuery_1 cboAndOr_1 txtQuery_2 "
                                        "cboAndOr_2 txtQuery_3 cboAndOr_3 txtQuery_4 cboAndOr_4 txtQuery_5 "
                                        "cboAndOr_5 txtQuery_6 cmdQuery_0 cmdQuery_1 cmdQuery_2");
        QTest::newRow("headers") << "frmHeaders" << 0 << true << names("lstAll cmdOk cmdAll");
        QTest::newRow("note search") << "frmNoteSearch" << 0 << true
                                     << names("txtNoteSearch cmdNoteSearch_0 cmdNoteSearch_2 cmdNoteSearch_3 "
                                              "cmdNoteSearch_1");
        QTest::newRow("go to page") << "frmGoto" << 0 << true << names("cmbPage cmdGoto_0 cmdGoto_1");
        QTest::newRow("temporary window") << "frmTempWindow" << 0 << true
                                          << names("txtTempWindow cmdTemp_1 cmdTemp_2 cmdTemp_0");
        QTest::newRow("options") << "frmoptions" << 0 << true
                                 << names("cboParagraphsPerPage cmdChangeFont cmdColor cmdBackColor cmdOptions_0 "
                                          "cmdOptions_1 txtSample");
        QTest::newRow("about") << "frmAbout" << 0 << true << names("cmdClose");
        QTest::newRow("add bookmark") << "frmAddBookMark" << 0 << true
                                      << names("txtAddBookMark cmdAddBookMark_0 cmdAddBookMark_1");
        // Slots 0 and 2 hold bookmarks; the rows of the empty slots are hidden and passed by.
        QTest::newRow("bookmarks") << "frmBookMark" << 0 << true
                                   << names("txtBookmark_0 cmdClear_0 txtBookmark_2 cmdClear_2 cmdBookmark_1 "
                                            "cmdBookmark_0");
        QTest::newRow("feast step 1") << "frmFeast" << 1 << true << names("txtCommunityName cmdNext_0");
        QTest::newRow("feast step 2") << "frmFeast" << 2 << true << names("cmbFeastname cmdPrevious_0 cmdNext_1");
        QTest::newRow("feast step 3") << "frmFeast" << 3 << true << names("cmbNumber cmdPrevious_1 cmdNext_2");
        QTest::newRow("feast step 4") << "frmFeast" << 4 << true << names("txtConcept cmdPrevious_2 cmdNext_3");
        QTest::newRow("feast step 5") << "frmFeast" << 5 << true
                                      << names("cmdOutput_0 cmdOutput_1 cmdPreview cmdPrevious_3 cmdcancel");
        QTest::newRow("feast writings") << "frmFeastSelect" << 0 << true
                                        << names("lstFeast cmdFeastSelect_1 cmdFeastSelect_0");
        QTest::newRow("all notes") << "frmAllNotes" << 0 << true << names("txtFilter lstNotes cmdExport cmdClose");
        // No plan yet: the box of the kind not chosen and the two buttons of today's portion are
        // greyed and passed by; the two kinds are one stop.
        QTest::newRow("reading plan") << "frmReadingPlan" << 0 << true
                                      << names("optSectionsADay txtSectionsADay txtFirstDay cmdSetPlan lstDays cmdClose");
        // The page is one sheet: the four page buttons are greyed and passed by.
        QTest::newRow("print preview") << "PrintPreviewDialog" << 0 << true
                                       << names("cmdZoomIn cmdZoomOut cmdFitWidth cmdWholePage cmdPrint cmdClose "
                                                "preview");
    }

    void tabChain()
    {
        QFETCH(QString, window);
        QFETCH(int, step);
        QFETCH(bool, viewNote);
        QFETCH(QStringList, chain);

        QVERIFY(openMain(viewNote));
        core::BookmarkSlots marks = core::readerSettings().bookmarkSlots();
        for (int s : {0, 2})
            marks[size_t(s)] = {QStringLiteral("Mark %1").arg(s), QString::number(s + 1), QStringLiteral("1"),
                                QString::number(s + 1)};
        core::readerSettings().setBookmarkSlots(marks);
        QWidget* w = openActive(window, step);
        QVERIFY2(w, qPrintable(window));

        QWidget* first = w->findChild<QWidget*>(chain.first());
        QVERIFY(first);
        first->setFocus(Qt::TabFocusReason);
        QCOMPARE(focusName(), chain.first());

        // Round the whole chain and back to its first control.
        QStringList forward = chain.mid(1);
        forward << chain.first();
        QCOMPARE(walk(int(chain.size()), Qt::Key_Tab), forward);

        QStringList backward = chain;
        std::reverse(backward.begin() + 1, backward.end());
        backward = backward.mid(1) << chain.first();
        QCOMPARE(walk(int(chain.size()), Qt::Key_Backtab, Qt::ShiftModifier), backward);
    }

    void escapeCloses_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("focus");
        QTest::newRow("all notes, filter box") << "frmAllNotes" << "txtFilter";
        QTest::newRow("all notes, list") << "frmAllNotes" << "lstNotes";
        QTest::newRow("all notes, a button") << "frmAllNotes" << "cmdExport";
        QTest::newRow("reading plan, the list") << "frmReadingPlan" << "lstDays";
        QTest::newRow("reading plan, a box") << "frmReadingPlan" << "txtSectionsADay";
        QTest::newRow("print preview, the sheet") << "PrintPreviewDialog" << "preview";
        QTest::newRow("print preview, a button") << "PrintPreviewDialog" << "cmdZoomIn";
    }

    // Esc closes the window as its "&Close" does, wherever the focus is in it.
    void escapeCloses()
    {
        QFETCH(QString, window);
        QFETCH(QString, focus);
        QVERIFY(openMain());
        QPointer<QWidget> w = openActive(window, 0);
        QVERIFY2(w, qPrintable(window));
        QWidget* control = w->findChild<QWidget*>(focus);
        QVERIFY(control);
        control->setFocus(Qt::TabFocusReason);
        QCOMPARE(focusName(), focus);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!w || !w->isVisible());
        QCOMPARE(m_ui->messages.size(), 0);
    }

    // The option buttons are one stop for Tab, at the selected one; the arrow keys choose.
    void optionButtons()
    {
        QVERIFY(openMain());
        frmMain* w = m_main.get();
        w->optFind[1]->setFocus(Qt::TabFocusReason);
        QTest::keyClick(w->optFind[1], Qt::Key_Up);
        QCOMPARE(focusName(), QStringLiteral("optFind_0"));
        QVERIFY(w->optFind[0]->isChecked());
        QVERIFY(!w->optFind[1]->isChecked());

        w->txtFind->setFocus(Qt::TabFocusReason);
        QCOMPARE(walk(2, Qt::Key_Tab), names("optFind_0 cmdFind_1"));
        QCOMPARE(walk(2, Qt::Key_Backtab, Qt::ShiftModifier), names("optFind_0 txtFind"));

        // Selected by the program (as a query does not, but a later tool might), the stop follows.
        w->optFind[1]->setChecked(true);
        w->txtFind->setFocus(Qt::TabFocusReason);
        QCOMPARE(walk(1, Qt::Key_Tab), names("optFind_1"));
    }

    // Reached with Tab, the page scroll bar moves with the arrow keys, and the page follows.
    void pageScrollBarByKeyboard()
    {
        QVERIFY(openMain());
        frmMain* w = m_main.get();
        w->cmdQuery[0]->setFocus(Qt::TabFocusReason);
        QCOMPARE(walk(1, Qt::Key_Backtab, Qt::ShiftModifier), names("hsbMain"));
        QTest::keyClick(w->hsbMain, Qt::Key_Right);
        QCOMPARE(w->hsbMain->value(), 2);
        // Two sections a page in the fixture: page 2 begins with section 3.
        QCOMPARE(w->records().field(QStringLiteral("ID")).toInt(), 3);
        QCOMPARE(focusName(), QStringLiteral("hsbMain"));

        // Every key toward the end of the bar it names, as the bar is drawn.
        const struct {
            Qt::Key key;
            int value;
        } steps[] = {{Qt::Key_Left, 1},   {Qt::Key_Down, 2},  {Qt::Key_Up, 1},   {Qt::Key_PageDown, 6},
                     {Qt::Key_PageUp, 1}, {Qt::Key_End, 320}, {Qt::Key_Home, 1}};
        for (const auto& step : steps) {
            QTest::keyClick(w->hsbMain, step.key);
            QCOMPARE(w->hsbMain->value(), step.value);
        }
    }

    void tabLeavesTextBoxes_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("previous");

        QTest::newRow("page text") << "frmMain" << "txtMain" << "txtNote" << "cmdGoTo";
        QTest::newRow("note pane") << "frmMain" << "txtNote" << "txtFind" << "txtMain";
        QTest::newRow("temporary window") << "frmTempWindow" << "txtTempWindow" << "cmdTemp_1" << "cmdTemp_0";
        QTest::newRow("community name") << "frmFeast" << "txtCommunityName" << "cmdNext_0" << "cmdNext_0";
    }

    // Tab and Shift+Tab leave the box and type nothing; Ctrl+Tab types a tab and stays.
    void tabLeavesTextBoxes()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, next);
        QFETCH(QString, previous);

        QVERIFY(openMain());
        QWidget* w = openActive(window, 1);
        QVERIFY2(w, qPrintable(window));
        auto* text = w->findChild<platform::TextBox*>(box);
        QVERIFY(text);
        text->setText(QStringLiteral("one two"));
        const QString before = text->text();

        text->setFocus(Qt::TabFocusReason);
        text->setSelStart(3);
        QTest::keyClick(text, Qt::Key_Tab);
        QCOMPARE(focusName(), next);
        QCOMPARE(text->text(), before);

        text->setFocus(Qt::TabFocusReason);
        text->setSelStart(3);
        QTest::keyClick(text, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(focusName(), previous);
        QCOMPARE(text->text(), before);

        text->setFocus(Qt::TabFocusReason);
        text->setSelStart(3);
        QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(focusName(), box);
        QCOMPARE(text->text(), QStringLiteral("one\t two"));
    }
};

VELATHRA_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
