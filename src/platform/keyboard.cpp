#include "platform/keyboard.h"

#include <QAbstractButton>
#include <QEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QWidget>

namespace platform {

void setTabChain(const QList<QWidget*>& controls)
{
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
            b->setFocusPolicy(Qt::FocusPolicy(b->isChecked() ? policy | Qt::TabFocus : policy & ~Qt::TabFocus));
        }
    };
    update();
    // Selected by a click, an arrow key or the program alike.
    for (QAbstractButton* b : group)
        QObject::connect(b, &QAbstractButton::toggled, b, [update](bool on) {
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
            if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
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

}  // namespace

void tabMovesFocus(QPlainTextEdit* box)
{
    box->setTabChangesFocus(true);
    box->installEventFilter(new CtrlTabTypesTab(box));
}

}  // namespace platform
