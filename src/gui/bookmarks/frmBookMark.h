#pragma once
// frmBookMark ("Bookmarks"): lists the bookmarks so that the reader can change their
// descriptions or remove them. Not modal; Ok rewrites the table in memory from the rows.

#include "core/bookmarks/bookmark_slots.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace reading {
class ReadingView;
}

class frmBookMark : public QDialog {
    Q_OBJECT
public:
    frmBookMark(QWidget* parent, reading::ReadingView& view);

    // Fills the rows from the bookmark table; tells the reader when there is nothing to list.
    void SetupScreen();
    void cmdClear_Click(int row);
    // Index 0 Cancel, 1 Ok.
    void cmdBookmark_Click(int index);

    // What the rows hold now, as Ok would read them.
    core::bookmarks::EditRows rows() const;

    QGroupBox* famBookMark = nullptr;
    QLabel* lblTitleSection[3] = {};
    QLabel* lblSection[core::bookmarks::kReaderSlots] = {};
    QLabel* Label1[core::bookmarks::kReaderSlots] = {};
    QLineEdit* txtBookmark[core::bookmarks::kReaderSlots] = {};
    QPushButton* cmdClear[core::bookmarks::kReaderSlots] = {};
    QLabel* txtID[core::bookmarks::kReaderSlots] = {};
    QPushButton* cmdBookmark[2] = {};

protected:
    // No button of this dialog is bound to Esc.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setRowVisible(int row, bool visible);

    reading::ReadingView& m_view;
};
