/*
 * Keeps two stacks: Back and Forward each move one entry across, and a newly recorded move empties
 * the forward one.
 */
#include "core/reading/reading_history.h"

namespace core {

void ReadingHistory::clear()
{
    m_back.clear();
    m_forward.clear();
    m_lastWasStep = false;
}

void ReadingHistory::record(const QVariant& left, Move move)
{
    const bool step = move == Move::Step;
    // The forward entries are already gone here, since back() and forward() clear the flag.
    if (step && m_lastWasStep)
        return;
    m_lastWasStep = step;
    m_forward.clear();
    m_back.append(left);
    if (m_back.size() > kLimit)
        m_back.removeFirst();
}

std::optional<QVariant> ReadingHistory::back(const QVariant& current)
{
    if (m_back.isEmpty())
        return std::nullopt;
    // A step after this is recorded again, even if steps came before.
    m_lastWasStep = false;
    m_forward.append(current);
    return m_back.takeLast();
}

std::optional<QVariant> ReadingHistory::forward(const QVariant& current)
{
    if (m_forward.isEmpty())
        return std::nullopt;
    m_lastWasStep = false;
    m_back.append(current);
    return m_forward.takeLast();
}

}  // namespace core
