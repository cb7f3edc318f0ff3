#pragma once
// The reading plan window: the plan's set-up (so many sections a day, or the whole book in so
// many days, from a first day), today's portion with a button that shows it and one that marks it
// read, the progress against the plan, and the list of its days, each ticked when its sections are
// all read (ticking or unticking a day marks or unmarks its sections; Enter or a double-click
// shows its first section). Not modal; whenever the reader comes back to it, it reads the plan and
// the marks again from the book, so it follows the pages read meanwhile and another copy of the
// program.

#include "core/plan/plan_book.h"

#include <QWidget>
#include <functional>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

class frmReadingPlan : public QWidget {
    Q_OBJECT
public:
    // jump shows the page that begins with the section of this ID, through the reading session.
    frmReadingPlan(QWidget* parent, core::plan::PlanBook& book, std::function<void(const QString&)> jump);

    // Reads the plan and the marks again from the book.
    void refresh();
    // "&Set Plan": the set-up checked, then kept in the book.
    void setPlan();
    // The first section of a day (1-based) on the page.
    void showDay(int day);
    // Marks the sections of a day read or unread.
    void markDay(int day, bool read);
    // The day shown as today's portion; 0 without a plan.
    int today() const { return m_today; }
    const core::plan::PlanState& state() const { return m_state; }

    QGroupBox* famSetup = nullptr;
    QRadioButton* optSectionsADay = nullptr;
    QLineEdit* txtSectionsADay = nullptr;
    QRadioButton* optFinishInDays = nullptr;
    QLineEdit* txtFinishInDays = nullptr;
    QLabel* lblFirstDay = nullptr;
    QLineEdit* txtFirstDay = nullptr;
    QPushButton* cmdSetPlan = nullptr;
    QLabel* lblToday = nullptr;
    QPushButton* cmdReadToday = nullptr;
    QPushButton* cmdMarkRead = nullptr;
    QLabel* lblProgress = nullptr;
    QLabel* lblSchedule = nullptr;
    QLabel* lblDays = nullptr;
    QListWidget* lstDays = nullptr;
    QPushButton* cmdClose = nullptr;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fill();
    void dayTicked(QListWidgetItem* item);
    void tell(const QString& text);

    core::plan::PlanBook& m_book;
    std::function<void(const QString&)> m_jump;
    core::plan::PlanState m_state;
    std::vector<bool> m_read;
    int m_today = 0;
    bool m_filling = false;
};
