/*
 * Changes how keys act on existing widgets, through their focus settings or an EventFilter owned
 * by the widget itself, so that the filter goes when the widget does. A filter answers true only
 * for a key it has handled itself; other events reach the widget as before.
 */
#include "gui/platform/keyboard.h"

#include "gui/platform/event_filter.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>

namespace platform {

void setTabChain(const QList<QWidget*>& controls)
{
    // Links neighbours in pairs: A, B, C gives A to B, then B to C. A list of none or one links
    // nothing.
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

void setTabChain(std::initializer_list<QWidget*> controls)
{
    setTabChain(QList<QWidget*>(controls));
}

void tabToSelectedOption(std::initializer_list<QAbstractButton*> buttons)
{
    const QList<QAbstractButton*> group(buttons);
    auto update = [group] {
        for (QAbstractButton* b : group) {
            const int policy = b->focusPolicy();
            // Only the Tab bit changes, so focus by click stays: Qt::StrongFocus, 11, becomes 10
            // on an unselected button and 11 again once selected. While no button is checked, Tab
            // skips the group.
            b->setFocusPolicy(Qt::FocusPolicy(b->isChecked() ? policy | Qt::TabFocus : policy & ~Qt::TabFocus));
        }
    };
    update();
    // Selected by a click, an arrow key or the program alike.
    for (QAbstractButton* b : group)
        QObject::connect(b, &QAbstractButton::toggled, b, [update](bool on) {
            // A new choice toggles two buttons; the one switched on is enough, as update() goes
            // over the whole group.
            if (on)
                update();
        });
}

namespace {

QAbstractSlider::SliderAction scrollBarAction(int key)
{
    switch (key) {
    case Qt::Key_Right:
    case Qt::Key_Down: return QAbstractSlider::SliderSingleStepAdd;
    case Qt::Key_Left:
    case Qt::Key_Up: return QAbstractSlider::SliderSingleStepSub;
    case Qt::Key_PageDown: return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_PageUp: return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_Home: return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End: return QAbstractSlider::SliderToMaximum;
    default: return QAbstractSlider::SliderNoAction;
    }
}

}  // namespace

void keysFollowScrollBar(QScrollBar* bar)
{
    bar->installEventFilter(new EventFilter(bar, [bar](QObject*, QEvent* event) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's arrows carry KeypadModifier and count as plain ones; with Ctrl, Shift or
        // Alt the key is left to the bar.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        const QAbstractSlider::SliderAction action = scrollBarAction(key->key());
        if (action == QAbstractSlider::SliderNoAction)
            return false;
        bar->triggerAction(action);
        return true;
    }));
}

void tabMovesFocus(QPlainTextEdit* box)
{
    box->setTabChangesFocus(true);
    // Ctrl+Tab reaches the box as an ordinary key press, which the editor would refuse as a
    // control key; it is typed here instead.
    box->installEventFilter(new EventFilter(box, [box](QObject*, QEvent* event) {
        if (event->type() != QEvent::KeyPress || box->isReadOnly())
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl must be the only modifier, so Ctrl+Shift+Tab is not typed.
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::ControlModifier)
            return false;
        box->insertPlainText(QStringLiteral("\t"));
        return true;
    }));
}

}  // namespace platform
