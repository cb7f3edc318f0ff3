#pragma once
// Find All: every section of the record set in use that holds the find text, one line each with
// its number, its page and the words around the first match, and a line that counts them. The
// list follows the text as the reader types (after a short pause, searched a slice of the book at
// a time, so typing goes on meanwhile). Enter or a double-click shows the page that begins with
// the section, the match selected; the window stays open and in front of the reading window, and
// while it is open every match on the page shown is marked.

#include "core/search/find_all.h"

#include <QAbstractListModel>
#include <QDialog>
#include <QTimer>
#include <memory>

namespace core {
class ReadingSession;
struct PageView;
}
namespace platform {
class TextBox;
}

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;

// The lines of a search, made only when the view asks for them.
class FoundSectionsModel : public QAbstractListModel {
    Q_OBJECT
public:
    // The place of the bold match in the line's text, as a QPoint (start, length).
    static constexpr int BoldRole = Qt::UserRole + 1;

    using QAbstractListModel::QAbstractListModel;
    void reset(const core::search::FindAll* search);
    // The sections beyond the rows shown so far have been found.
    void grow();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    const core::search::FindAll* m_search = nullptr;
    int m_rows = 0;
    mutable int m_lineRow = -1;  // the row of the line last composed
    mutable core::search::ListLine m_line;
};

class frmFindAll : public QDialog {
    Q_OBJECT
public:
    // Opened from the reading window with the text and the mode of its find box; page and note are
    // its page text and note pane, where the matches are marked and selected.
    frmFindAll(QWidget* parent, core::ReadingSession& session, platform::TextBox& page, platform::TextBox& note,
               const QString& text, bool wholeWord);
    ~frmFindAll() override;

    // Searches now, without waiting for the pause, and returns once the list is complete.
    void searchNow();
    // The page that begins with the section of the line, its match selected.
    void showFound(int row);
    // Whether a search is under way.
    bool searching() const;
    const core::search::FindAll* search() const { return m_search.get(); }
    // The marker colour of the matches on the page, packed 0x00BBGGRR.
    static qint32 markerColour();

    QLabel* lblFind = nullptr;
    QLineEdit* txtFindAll = nullptr;
    QRadioButton* optFindAll[2] = {};  // 0 "Whole Word", 1 "Any Part", as in the reading window
    QLabel* lblSearchIn = nullptr;
    QCheckBox* chkSearchIn[2] = {};    // 0 the book's text, 1 my notes
    QLabel* lblCount = nullptr;
    QListView* lstFound = nullptr;
    QPushButton* cmdClose = nullptr;

    // The pause after the last key before the list follows the text.
    static constexpr int kTypingPauseMs = 250;
    // How long the search runs before the window's events are let in.
    static constexpr int kTurnMs = 15;
    // The longest the marks of a new text wait for the list to be painted first.
    static constexpr int kMarksLaterMs = 50;
    // How long after the list's paint the marks follow: a frame, so that the list reaches the
    // screen before the page is marked and painted again.
    static constexpr int kMarksAfterListMs = 16;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void startSearch();
    void searchSlice();
    void setCountLine();
    // Marks every match on the page and in the note pane, or takes the marks away.
    void markPage();
    void clearMarks();
    // The record set is no longer the one the list was made from (a query run or undone).
    bool listIsStale() const;

    core::ReadingSession& m_session;
    platform::TextBox& m_page;
    platform::TextBox& m_note;
    FoundSectionsModel* m_model;
    std::unique_ptr<core::search::FindAll> m_search;
    QTimer m_pause;
    QTimer m_slices;
    QTimer m_marks;
    bool m_marksPending = false;
    QString m_source;  // the record source the list was made from
    bool m_queryActive = false;
    bool m_closing = false;
};
