#pragma once
// frmAddBookMark: adds a bookmark for the section at which the page in view begins, with a
// description typed by the reader. Not modal; it changes only the table in memory.

#include <QDialog>

class QGroupBox;
class QLineEdit;
class QPushButton;
class frmMain;

class frmAddBookMark : public QDialog {
    Q_OBJECT
public:
    explicit frmAddBookMark(frmMain* main);

    // Index 0 Ok, 1 Cancel.
    void cmdAddBookMark_Click(int index);

    QGroupBox* famAddBookMark = nullptr;
    QLineEdit* txtAddBookMark = nullptr;
    QPushButton* cmdAddBookMark[2] = {};

private:
    void Form_Load();
    bool addBookmark();

    frmMain* m_main;
};
