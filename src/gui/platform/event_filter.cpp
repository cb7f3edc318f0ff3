/*
 * Asks the stored function about each watched event first, and the base class only when it
 * declines.
 */
#include "gui/platform/event_filter.h"

#include <utility>

namespace platform {

EventFilter::EventFilter(QObject* parent, Take take) : QObject(parent), m_take(std::move(take)) {}

bool EventFilter::eventFilter(QObject* watched, QEvent* event)
{
    return m_take(watched, event) || QObject::eventFilter(watched, event);
}

}  // namespace platform
