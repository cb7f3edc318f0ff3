#pragma once
// The query dialog: up to seven texts joined by AND or OR narrow the session's record set to the
// sections that contain them. Its texts are kept from one opening to the next; it keeps
// itself in front of the other windows of the program while it is open and idle.

#include "core/search/query_text.h"

#include <QDialog>

namespace core {
class ReadingSession;
}
namespace reading {
class ReadingView;
}

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

class frmQuery : public QDialog {
    Q_OBJECT
public:
    frmQuery(QWidget* parent, core::ReadingSession& session, reading::ReadingView& view);

    // The SQL text of the boxes; empty, after telling the reader, when the first box is empty.
    QString MakeSQLString();
    // Runs the query ("&OK"): the count is told unless the results go to the headers index.
    void DisplaySQLResults();

    QGroupBox* famQuery = nullptr;
    QCheckBox* chkHeader = nullptr;
    QLineEdit* txtQuery[7] = {};
    QComboBox* cboAndOr[6] = {};
    QPushButton* cmdQuery[3] = {};

    // The seven texts as the dialog was last left, kept for the run: the next opening starts with
    // them.
    static inline core::search::QueryTextArray QueryTexts;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void saveTexts() const;
    void cmdQuery_Click(int index);

    core::ReadingSession& m_session;
    reading::ReadingView& m_view;
    bool m_running = false;  // a run is in progress: its own windows and messages are let be
    bool m_closed = false;   // closed by a run, Cancel or the window frame: never reopened
};
