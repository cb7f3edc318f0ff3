#pragma once
// The note search: finds the sections whose note holds a text, makes the one found the top of
// the page and selects the text in the note pane. Not modal and not kept in front: the reader
// goes on working in the main window while it is open.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class ReadingSession;
}
namespace reading {
class ReadingView;
}

class frmNoteSearch : public QDialog {
    Q_OBJECT
public:
    frmNoteSearch(QWidget* parent, core::ReadingSession& session, reading::ReadingView& view);

    // Index 0 "Find &First", 1 "&Close", 2 "Find &Next", 3 "Find &Previous".
    void cmdNoteSearch_Click(int index);

    QLineEdit* txtNoteSearch = nullptr;
    QLabel* lblNoteSearch = nullptr;
    QPushButton* cmdNoteSearch[4] = {};

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeAtTopRight();

    core::ReadingSession& m_session;
    reading::ReadingView& m_view;
};
