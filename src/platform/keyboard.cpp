/*
 * Adjusts how the keyboard works on single widgets: the order and the stops of Tab, and what some
 * keys do in a text box or on a scroll bar. The key changes are made by event filters, which
 * return true to keep a key from the widget and false to let it through. Each filter is a child of
 * the widget it watches and is deleted with it.
 */
#include "platform/keyboard.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QWidget>

namespace platform {

void setTabChain(const QList<QWidget*>& controls)
{
    // The pairs are linked from first to last, since each call puts the second widget right after
    // the first. A list of one or none changes nothing.
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls[i - 1], controls[i]);
}

void setTabChain(std::initializer_list<QWidget*> controls)
{
    // The explicit QList picks the other overload; passing controls as it is would call this one
    // again without end.
    setTabChain(QList<QWidget*>(controls));
}

void tabToSelectedOption(std::initializer_list<QAbstractButton*> buttons)
{
    // Copied, because the array behind an initializer_list is gone after the call while the
    // connections below go on using the group. The pointers are plain ones, so the buttons must
    // live and go together.
    const QList<QAbstractButton*> group(buttons);
    auto update = [group] {
        for (QAbstractButton* b : group) {
            const int policy = b->focusPolicy();
            // Only the Tab bit changes: StrongFocus (11) becomes 10 on an unchecked button, which
            // still takes focus by a click, and 11 again once it is checked.
            b->setFocusPolicy(Qt::FocusPolicy(b->isChecked() ? policy | Qt::TabFocus : policy & ~Qt::TabFocus));
        }
    };
    update();
    // Selected by a click, an arrow key or the program alike.
    for (QAbstractButton* b : group)
        QObject::connect(b, &QAbstractButton::toggled, b, [update](bool on) {
            // A switch in an exclusive group toggles two buttons; the one going on is enough, as
            // update() goes over the whole group.
            if (on)
                update();
        });
}

namespace {

// Ctrl+Tab reaches the box as an ordinary key press, which the editor would refuse as a
// control key; it is typed here instead.
class CtrlTabTypesTab : public QObject {
public:
    explicit CtrlTabTypesTab(QPlainTextEdit* box) : QObject(box), m_box(box) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Control must be the only modifier held.
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
                // insertPlainText() would change even a read-only box, so the key is left to the
                // box.
                if (m_box->isReadOnly())
                    return false;
                m_box->insertPlainText(QStringLiteral("\t"));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPlainTextEdit* m_box;
};

// Turns the arrow, page, Home and End keys into slider actions, whichever way the bar lies: Right
// and Down both go forward, Left and Up both back.
class ScrollBarKeys : public QObject {
public:
    explicit ScrollBarKeys(QScrollBar* bar) : QObject(bar), m_bar(bar) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_bar || event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys of the number pad carry KeypadModifier and count as plain; with Shift, Ctrl or Alt
        // the key goes on to the bar.
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
        switch (key->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down:
            action = QAbstractSlider::SliderSingleStepAdd;
            break;
        case Qt::Key_Left:
        case Qt::Key_Up:
            action = QAbstractSlider::SliderSingleStepSub;
            break;
        case Qt::Key_PageDown:
            action = QAbstractSlider::SliderPageStepAdd;
            break;
        case Qt::Key_PageUp:
            action = QAbstractSlider::SliderPageStepSub;
            break;
        case Qt::Key_Home:
            action = QAbstractSlider::SliderToMinimum;
            break;
        case Qt::Key_End:
            action = QAbstractSlider::SliderToMaximum;
            break;
        default:
            return false;
        }
        // The bar applies its own step and stays within its range: a page of 10 from 95 with a
        // maximum of 100 ends at 100.
        m_bar->triggerAction(action);
        return true;
    }

private:
    QScrollBar* m_bar;
};

}  // namespace

void keysFollowScrollBar(QScrollBar* bar)
{
    bar->installEventFilter(new ScrollBarKeys(bar));
}

void tabMovesFocus(QPlainTextEdit* box)
{
    // Tab now leaves the box, so Ctrl+Tab is given the typing of a tab.
    box->setTabChangesFocus(true);
    box->installEventFilter(new CtrlTabTypesTab(box));
}

}  // namespace platform
