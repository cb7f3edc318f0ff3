#pragma once
// The Feast preparation wizard: five steps (community, Feast, number of writings, theme,
// output) over the wizard's own record set of the book, so that the reader's page in the main
// window stays where it is.

#include "core/feast/feast_search.h"

#include <QStringList>
#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;

namespace core {
class ReadingSession;
class RecordSet;
}
namespace platform {
class CommonDialog;
class TextBox;
}

class frmFeast : public QWidget {
    Q_OBJECT
public:
    // The wizard over its own record set of the session's book file; Print and Save to Disk use
    // the reading window's common dialog, which keeps its choices between uses.
    frmFeast(QWidget* parent, core::ReadingSession& session, platform::CommonDialog& dialog);
    ~frmFeast() override;

    // Shows the panel and the step number of CurrentStep.
    void SetStep();
    // Opens datFeast on the sections whose body contains the theme. success is false when none
    // does, or when the reader declines to go on with fewer than requested.
    void FindFeastWrittings(bool& success);
    // The Save to Disk output.
    void savetofile();

    void cmdNext_Click(int index);
    void cmdPrevious_Click(int index);
    void cmdOutput_Click(int index);
    // Step 5's "Pre&view": one sheet per chosen writing, as "&Print" prints them.
    void cmdPreview_Click();
    void cmdcancel_Click();

    int currentStep() const { return CurrentStep; }
    // The wizard's record set (null when the book could not be opened).
    core::RecordSet* datFeast() const { return m_search.records(); }
    core::feast::FeastSearch& search() { return m_search; }

    // The writings of the last selection, in list order, as the selection dialog returned them.
    // The session holds them, so that a wizard opened later in the run finds them still.
    QStringList& FeastWritings;

    QLabel* lblStep = nullptr;
    QLabel* lblStepNumber = nullptr;
    QGroupBox* famFeast[5] = {};
    QLabel* Label1[5] = {};
    platform::TextBox* txtCommunityName = nullptr;
    QComboBox* cmbFeastname = nullptr;
    QComboBox* cmbNumber = nullptr;
    QLineEdit* txtConcept = nullptr;
    QPushButton* cmdNext[4] = {};
    QPushButton* cmdPrevious[4] = {};
    QPushButton* cmdOutput[2] = {};
    QPushButton* cmdPreview = nullptr;
    QPushButton* cmdcancel = nullptr;

private:
    void createControls();
    void Form_Load();
    void goToStep(int step);
    // Each writing a print job of its own on the printer; false at the first failure.
    bool printWritings(QPrinter& printer, const QStringList& writings);

    QString m_databaseName;
    platform::CommonDialog& m_dialog;
    core::feast::FeastSearch m_search;
    int CurrentStep = 1;
};
