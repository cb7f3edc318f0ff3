#pragma once
// The rule of the dialogs that keep themselves in front: when another window of the program takes
// the activation from the dialog, the dialog acts (takes the activation back with a beep, loads
// itself again, or closes), each as its own rule says. The mechanics are the same for all: the
// activation is looked at once it has settled, so that the window that took it is known, and only
// another window of the program counts; another program, a message box or a dialog of ours that
// is modal, and what the dialog lets be, keep the activation.

#include <QObject>
#include <functional>

class QWidget;

namespace platform {

class KeepInFront : public QObject {
    Q_OBJECT
public:
    // What keeps the activation besides a modal box or dialog of ours.
    struct LetsBe {
        bool modalWindows = true;   // a message box or a modal dialog of the program
        bool popups = false;        // an open list or menu
        // Another window that keeps itself in front. The dialog is marked as one too, so that
        // such windows leave each other alone.
        bool otherKeepers = false;
    };

    // act runs when the activation has gone to another window of the program, unless blocked()
    // says, once the activation has settled, that the dialog's own work (a message it shows, a
    // common dialog, a run) is under way.
    KeepInFront(QWidget* dialog, LetsBe letsBe, std::function<bool()> blocked, std::function<void()> act);

    // The rule that takes the activation back: the system beep, then the dialog to the front.
    static void beepAndTakeBack(QWidget* dialog);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void settled();

    QWidget* m_dialog;
    LetsBe m_letsBe;
    std::function<bool()> m_blocked;
    std::function<void()> m_act;
};

}  // namespace platform
