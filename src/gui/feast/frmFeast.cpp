/*
 * Runs a five-step wizard whose panels share one place, with SetStep showing the panel of
 * CurrentStep. The constructor builds the controls, then loads them; after that the Next and
 * Previous handlers move through goToStep. The main work happens on leaving step 4: the theme is
 * searched through m_search, a modal dialog offers the selection, and the choice goes into
 * FeastWritings, a list the session owns. Step 5 works from that list alone, whether it prints,
 * previews or saves, and uses the common dialog it shares with the reading window.
 */
#include "gui/feast/frmFeast.h"

#include "gui/app/startup.h"
#include "gui/commands/printing.h"
#include "gui/commands/save_as.h"
#include "core/notice.h"
#include "core/reader_settings.h"
#include "core/reading/reading_session.h"
#include "core/text.h"
#include "core/settings.h"
#include "core/feast/feast_logic.h"
#include "gui/feast/frmFeastSelect.h"
#include "gui/platform/accessibility.h"
#include "gui/platform/busy_pointer.h"
#include "gui/platform/common_dialog.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/print_support.h"
#include "gui/platform/services.h"
#include "gui/platform/text_box.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>

using core::readerSettings;

namespace {

// Inner size of the wizard in twips.
constexpr double kInnerWidth = 6375;
// The panels set the inner size: 1200 + 5055 = 6255 across and 60 + 3855 = 3915 down, each leaving
// 120 twips to the edge. A larger panel needs both constants raised.
constexpr double kInnerHeight = 4035;

QPushButton* makeButton(const QString& caption, const QString& name, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // Enter and Esc belong to the inputs of the wizard, never to a button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

}  // namespace

// FeastWritings and m_dialog are references, so the session and the dialog must outlive the
// wizard. createControls has to run before Form_Load, which fills the controls through their
// pointers.
frmFeast::frmFeast(QWidget* parent, core::ReadingSession& session, platform::CommonDialog& dialog)
    : QWidget(parent, Qt::Window),
      FeastWritings(session.feastWritings()),
      m_databaseName(session.databaseName()),
      m_dialog(dialog)
{
    setObjectName(QStringLiteral("frmFeast"));
    setWindowTitle(QStringLiteral("19-Day Feast Preparation Wizard"));
    platform::useDialogFont(this);
    createControls();
    Form_Load();
}

frmFeast::~frmFeast() = default;

void frmFeast::createControls()
{
    lblStep = new QLabel(QStringLiteral("Step"), this);
    lblStep->setObjectName(QStringLiteral("lblStep"));
    platform::placeTwips(lblStep, 120, 120, 975, 255);
    lblStepNumber = new QLabel(QStringLiteral("1 of 5"), this);
    lblStepNumber->setObjectName(QStringLiteral("lblStepNumber"));
    platform::placeTwips(lblStepNumber, 120, 420, 975, 255);

    const char* captions[5] = {"Community Name", "Feast Name", "How Many Writings to Use", "Topic for this Feast",
                               "Output"};
    for (int i = 0; i < 5; ++i) {
        famFeast[i] = new QGroupBox(QString::fromLatin1(captions[i]), this);
        famFeast[i]->setObjectName(QStringLiteral("famFeast_%1").arg(i));
        // All five panels get the same rectangle and would cover one another; SetStep hides all
        // but one.
        platform::placeTwips(famFeast[i], 1200, 60, 5055, 3855);
    }

    // The label numbers do not follow the steps: step 3 carries Label1 3, step 4 Label1 2.
    const int labelPanel[5] = {0, 1, 3, 2, 4};
    const char* labels[5] = {
        "Please enter the name of the Assembly administering this Feast. eg 'Local Spiritual Assembly of the "
        "Ostelans of London'",
        "Please choose the name of the Feast.",
        "Enter ONE word describing a theme for the Writings to be selected. eg 'unity'",
        "How many Writings would you like to use? You will be able to change this later if you wish.",
        "How would you like to output the Writings you chose? SAVE TO DISK is strongly recommended as it gives you "
        "more control."};
    for (int i = 0; i < 5; ++i) {
        Label1[i] = new QLabel(QString::fromLatin1(labels[i]), famFeast[labelPanel[i]]);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setWordWrap(true);
        Label1[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The label ends at 300 + 975 = 1275 twips and the inputs of steps 1 to 4 start at 1350,
        // so a longer text that needs more height would run into them.
        platform::placeTwips(Label1[i], 120, 300, 4815, 975);
    }

    txtCommunityName = new platform::TextBox(famFeast[0]);
    txtCommunityName->setObjectName(QStringLiteral("txtCommunityName"));
    txtCommunityName->setAccessibleName(QStringLiteral("Community name"));
    platform::tabMovesFocus(txtCommunityName);
    platform::placeTwips(txtCommunityName, 120, 1350, 4815, 1095);

    cmbFeastname = new QComboBox(famFeast[1]);
    cmbFeastname->setObjectName(QStringLiteral("cmbFeastname"));
    platform::nameListBox(cmbFeastname, QStringLiteral("Feast"));
    cmbFeastname->setMaxVisibleItems(19);
    platform::placeTwips(cmbFeastname, 120, 1350, 3000, 315);

    cmbNumber = new QComboBox(famFeast[2]);
    cmbNumber->setObjectName(QStringLiteral("cmbNumber"));
    platform::nameListBox(cmbNumber, QStringLiteral("Number of writings"));
    cmbNumber->setMaxVisibleItems(19);
    platform::placeTwips(cmbNumber, 120, 1350, 1200, 315);
    // The numbers run from 1 without a gap, so the index is the number less one.
    // FindFeastWrittings relies on this and reads the index, not the text.
    for (int n = 1; n <= 19; ++n)
        cmbNumber->addItem(QString::number(n));

    txtConcept = new QLineEdit(famFeast[3]);
    txtConcept->setObjectName(QStringLiteral("txtConcept"));
    txtConcept->setAccessibleName(QStringLiteral("Theme"));
    platform::placeTwips(txtConcept, 120, 1350, 3000, 285);

    // Next i leaves step i + 1 from its panel; Previous i goes back to it from the panel after.
    for (int i = 0; i < 4; ++i) {
        cmdNext[i] = makeButton(QStringLiteral(">> &Next"), QStringLiteral("cmdNext_%1").arg(i), famFeast[i]);
        // The right edge, 3720 + 1215 = 4935, is that of the label above, 120 + 4815.
        platform::placeTwips(cmdNext[i], 3720, 3300, 1215, 375);
        connect(cmdNext[i], &QPushButton::clicked, this, [this, i] { cmdNext_Click(i); });
        cmdPrevious[i] =
            makeButton(QStringLiteral("<< Previous"), QStringLiteral("cmdPrevious_%1").arg(i), famFeast[i + 1]);
        platform::placeTwips(cmdPrevious[i], 120, 3300, 1215, 375);
        connect(cmdPrevious[i], &QPushButton::clicked, this, [this, i] { cmdPrevious_Click(i); });
    }

    cmdOutput[0] = makeButton(QStringLiteral("&Print"), QStringLiteral("cmdOutput_0"), famFeast[4]);
    platform::placeTwips(cmdOutput[0], 120, 1500, 1815, 375);
    cmdOutput[1] = makeButton(QStringLiteral("&Save to Disk"), QStringLiteral("cmdOutput_1"), famFeast[4]);
    platform::placeTwips(cmdOutput[1], 2055, 1500, 1815, 375);
    for (int i = 0; i < 2; ++i)
        connect(cmdOutput[i], &QPushButton::clicked, this, [this, i] { cmdOutput_Click(i); });
    cmdPreview = makeButton(QStringLiteral("Pre&view"), QStringLiteral("cmdPreview"), famFeast[4]);
    platform::placeTwips(cmdPreview, 120, 1995, 1815, 375);
    connect(cmdPreview, &QPushButton::clicked, this, [this] { cmdPreview_Click(); });
    cmdcancel = makeButton(QStringLiteral("&Cancel"), QStringLiteral("cmdcancel"), famFeast[4]);
    platform::placeTwips(cmdcancel, 3720, 3300, 1215, 375);
    connect(cmdcancel, &QPushButton::clicked, this, [this] { cmdcancel_Click(); });

    // One chain through the five panels; Tab visits only the panel of the current step, its
    // input first, then its buttons from the top left.
    platform::setTabChain({txtCommunityName, cmdNext[0], cmbFeastname, cmdPrevious[0], cmdNext[1], cmbNumber,
                           cmdPrevious[1], cmdNext[2], txtConcept, cmdPrevious[2], cmdNext[3], cmdOutput[0],
                           cmdOutput[1], cmdPreview, cmdPrevious[3], cmdcancel});

    resize(platform::twipsToPixels(kInnerWidth), platform::twipsToPixels(kInnerHeight));
}

void frmFeast::Form_Load()
{
    app::CenterForm(this);

    // A connection of its own on the main window's file: searching here never moves the page
    // the reader is on.
    QString error;
    // A failed open is told here but does not stop the wizard: the first steps still work, and
    // FindFeastWrittings later finds no record set and holds the reader at step 4.
    if (!m_search.open(m_databaseName, &error))
        platform::showMessage(this, error, core::kBookTitle, platform::Icon::Critical);

    txtCommunityName->setText(readerSettings().communityName());
    txtCommunityName->moveCursor(QTextCursor::End);

    cmbFeastname->addItems(core::feast::feastEntries());
    // Index 4 is the number 5, the preset count of writings.
    cmbNumber->setCurrentIndex(4);
    // comingFeast counts from 1 and the box from 0, so a result of 1 selects the first entry. The
    // entries must be in the box by now, because an empty box has nothing to select.
    cmbFeastname->setCurrentIndex(core::feast::comingFeast(platform::services().today()) - 1);

    CurrentStep = 1;
    SetStep();
}

// Expects CurrentStep to be 1 to 5, as it indexes famFeast with one less. All panels are hidden
// first, so the step left before need not be known.
void frmFeast::SetStep()
{
    lblStepNumber->setText(QString::number(CurrentStep) + QStringLiteral(" of 5"));
    for (QGroupBox* panel : famFeast)
        panel->hide();
    famFeast[CurrentStep - 1]->show();
}

void frmFeast::goToStep(int step)
{
    CurrentStep = step;
    SetStep();
}

// The index is that of the panel being left, so index 0 leaves step 1. The first three steps move
// on without a check; index 3 moves on only after a search and with writings to output.
void frmFeast::cmdNext_Click(int index)
{
    switch (index) {
    case 0:
        // Written at once, not only at the end of the run, so the name survives a crash.
        readerSettings().setCommunityName(txtCommunityName->text());
        // Saved from the settings rather than from the text box, so that the stored name and the
        // one in memory agree.
        core::SaveCommunityName(readerSettings().communityName());
        goToStep(2);
        break;
    case 1:
        goToStep(3);
        break;
    case 2:
        goToStep(4);
        // The panel with the clicked button is hidden by now, so the focus is put on the one input
        // of the new step.
        txtConcept->setFocus();
        break;
    case 3: {
        // A theme of blanks alone counts as empty. The search trims in the same way, so it is
        // never given an empty theme from here.
        if (txtConcept->text().trimmed().isEmpty()) {
            platform::showMessage(this, QStringLiteral("Please enter a concept or theme for this Feast."),
                                  core::kBookTitle, platform::Icon::Information);
            txtConcept->setFocus();
            return;
        }
        bool success = false;
        // The search tells the reader itself why it stopped, so a false success just leaves the
        // wizard on step 4.
        FindFeastWrittings(success);
        if (!success)
            return;
        // exec runs an event loop of its own, in which the wizard can be destroyed, and the dialog
        // with it as its child. Both pointers turn null then, so self is tested before any member
        // is touched.
        const QPointer<frmFeast> self(this);
        QPointer<frmFeastSelect> dialog = new frmFeastSelect(this);
        dialog->exec();
        // Without a choice the list keeps what it held before.
        if (self && dialog && dialog->chosenWritings())
            FeastWritings = *dialog->chosenWritings();
        // Deleting through the guarded pointer does nothing if the dialog went down with the
        // wizard.
        delete dialog.data();
        if (!self)
            return;
        // The list itself is tested, not the dialog's result, so writings chosen earlier in the
        // run open step 5 too.
        if (!FeastWritings.isEmpty())
            goToStep(5);
        break;
    }
    default:
        break;
    }
}

// Previous i sits on the panel of step i + 2, so index 3 leads from step 5 to step 4. Going back
// clears nothing: the inputs and the chosen writings stay.
void frmFeast::cmdPrevious_Click(int index)
{
    goToStep(index + 1);
}

void frmFeast::cmdcancel_Click()
{
    close();
}

// success starts as true and each obstacle turns it off. The records found stay in m_search, where
// search() and datFeast() give access to them.
void frmFeast::FindFeastWrittings(bool& success)
{
    success = true;
    if (!m_search.records()) {
        success = false;
        return;
    }
    core::feast::FeastSearch::Outcome found;
    {
        // The inner block ends the busy pointer before any message box below comes up.
        const platform::BusyPointer busy;
        found = m_search.search(txtConcept->text().trimmed());
    }
    if (found.kind == core::feast::FeastSearch::Outcome::Failed) {
        platform::showMessage(this, found.error, core::kBookTitle, platform::Icon::Exclamation);
        success = false;
        txtConcept->setFocus();
        return;
    }
    if (found.kind == core::feast::FeastSearch::Outcome::NothingFound) {
        platform::showMessage(this, QStringLiteral("Sorry, there were no sections containing your text."),
                              core::kBookTitle, platform::Icon::Information);
        m_search.backToWholeBook();
        success = false;
        txtConcept->setFocus();
        return;
    }
    // With 5 requested, 3 found bring up the question, while 5 or more pass without one. A surplus
    // is not cut down here.
    const int requested = cmbNumber->currentIndex() + 1;
    if (found.count < requested) {
        const platform::Answer answer =
            platform::services().message(this, core::feast::fewerFoundQuestion(found.count, requested), core::kBookTitle,
                                         platform::Icon::Question, platform::Buttons::YesNo);
        if (answer == platform::Answer::No)
            success = false;
    }
}

// Save to Disk closes the wizard whatever became of the file; Print leaves it open, so that the
// same writings can be output again.
void frmFeast::cmdOutput_Click(int index)
{
    if (index == 1) {
        savetofile();
        close();
        return;
    }
    platform::CommonDialog* dialog = &m_dialog;
    // The reading window uses this dialog too, so the flag is switched off again on both ways out.
    dialog->CancelError = true;
    if (!dialog->ShowPrinter(this)) {
        dialog->CancelError = false;
        return;
    }
    commands::PrintCopies = dialog->Copies;
    // One page per writing; the first failure ends the command without a word.
    printWritings(dialog->printer(), QStringList(FeastWritings));
    dialog->CancelError = false;
}

// PrintText lets events run between jobs, so both callers pass a copy of FeastWritings and not the
// session's list itself, which could change during the loop.
bool frmFeast::printWritings(QPrinter& printer, const QStringList& writings)
{
    platform::PrintSupport& support = *platform::printSupport();
    // Empty unless the printer prints into a file. The chosen name is kept because the loop
    // overwrites it and builds each job's name from it.
    const QString outputFile = support.outputFileName(printer);
    bool ok = true;
    for (qsizetype k = 0; k < writings.size() && ok; ++k) {
        // Each writing is a print job of its own. A printer that prints into a file would let
        // every job replace the one before, so the writings after the first get files of
        // their own beside the chosen one.
        if (!outputFile.isEmpty())
            support.setOutputFileName(printer, core::feast::printFileName(outputFile, int(k) + 1));
        // The print window is the reading window's, as when the page is printed.
        ok = commands::PrintText(printer, writings.at(k), m_dialog.Copies, parentWidget());
    }
    // The loop ends by its condition and not by a return, so the chosen name is put back after a
    // failure as well. Otherwise the next run would build its names on the last job's name.
    if (!outputFile.isEmpty())
        support.setOutputFileName(printer, outputFile);
    return ok;
}

void frmFeast::cmdPreview_Click()
{
    // The lambda below refers to this local copy, so the preview must be over when previewSheets
    // returns. previewSheets updates m_dialog.Copies before it calls the lambda, and printWritings
    // then prints that number.
    const QStringList writings = FeastWritings;
    if (writings.isEmpty())
        return;
    commands::previewSheets(this, m_dialog, writings, [this, &writings](QPrinter& p) { return printWritings(p, writings); });
}

void frmFeast::savetofile()
{
    const std::optional<QString> fileName =
        commands::saveTextFileAs(this, m_dialog, QStringLiteral("Save Feast Writings"),
                                 [this] { return core::feast::fileContent(FeastWritings); });
    // Nothing is said here about a cancel, a declined overwrite or a failed write; saveFileAs has
    // already told of a failure.
    if (!fileName)
        return;
    platform::showMessage(this,
                          QStringLiteral("Done. Now exit this program and go to your copy of Microsoft Word, or "
                                         "Lotus Word Pro, or WordPerfect etc. and load the file: ") +
                              core::kCrLf + core::kCrLf + *fileName + QStringLiteral(" to edit it."),
                          core::kBookTitle, platform::Icon::Information);
}
