#pragma once
// An event filter made of a function: the small habits of the windows (a key a control would
// claim, a key it would refuse, a mouse button) need no class of their own each.

#include <QObject>

#include <functional>

class QEvent;

namespace platform {

// Sees the events of every object it is installed on and takes those for which the function
// answers true; the others go on as usual. Owned by its parent.
class EventFilter : public QObject {
public:
    using Take = std::function<bool(QObject* watched, QEvent* event)>;

    EventFilter(QObject* parent, Take take);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Take m_take;
};

}  // namespace platform
