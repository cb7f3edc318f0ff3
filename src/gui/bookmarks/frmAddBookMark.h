#pragma once
// frmAddBookMark: adds a bookmark for the section at which the page in view begins, with a
// description typed by the reader. Not modal; it changes only the table in memory.

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace core {
class ReadingSession;
}
namespace reading {
class ReadingView;
}

class frmAddBookMark : public QDialog {
    Q_OBJECT
public:
    frmAddBookMark(QWidget* parent, core::ReadingSession& session, reading::ReadingView& view);

    // Index 0 Ok, 1 Cancel.
    void cmdAddBookMark_Click(int index);

    QGroupBox* famAddBookMark = nullptr;
    QLineEdit* txtAddBookMark = nullptr;
    QPushButton* cmdAddBookMark[2] = {};

private:
    void Form_Load();
    bool addBookmark();

    core::ReadingSession& m_session;
    reading::ReadingView& m_view;
};
