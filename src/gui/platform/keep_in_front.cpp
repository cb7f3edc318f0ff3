#include "gui/platform/keep_in_front.h"

#include "gui/platform/services.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {
const char* const kKeepsItselfInFront = "keepsItselfInFront";
}

KeepInFront::KeepInFront(QWidget* dialog, LetsBe letsBe, std::function<bool()> blocked, std::function<void()> act)
    : QObject(dialog), m_dialog(dialog), m_letsBe(letsBe), m_blocked(std::move(blocked)), m_act(std::move(act))
{
    if (m_letsBe.otherKeepers)
        m_dialog->setProperty(kKeepsItselfInFront, true);
    m_dialog->installEventFilter(this);
}

void KeepInFront::beepAndTakeBack(QWidget* dialog)
{
    services().beep();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

bool KeepInFront::eventFilter(QObject* watched, QEvent* event)
{
    // Nothing of the dialog is asked here: the dialog loses the activation also while it is being
    // destroyed. What it is doing is asked once the activation has settled, and a dialog that is
    // gone by then is asked nothing.
    if (watched == m_dialog && event->type() == QEvent::WindowDeactivate)
        QTimer::singleShot(0, m_dialog, [this] { settled(); });
    return QObject::eventFilter(watched, event);
}

void KeepInFront::settled()
{
    if ((m_blocked && m_blocked()) || !m_dialog->isVisible() || m_dialog->isActiveWindow())
        return;
    QWidget* active = QApplication::activeWindow();
    if (!active || active == m_dialog)
        return;
    if (m_letsBe.modalWindows && QApplication::activeModalWidget())
        return;
    if (m_letsBe.popups && QApplication::activePopupWidget())
        return;
    if (m_letsBe.otherKeepers && active->property(kKeepsItselfInFront).toBool())
        return;
    m_act();
}

}  // namespace platform
