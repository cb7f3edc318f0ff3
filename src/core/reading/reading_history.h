#pragma once
// Back and Forward through the pages the reader jumped from: the sections that stood at the top
// of the page, as record-set bookmarks of one record set.

#include <QList>
#include <QVariant>
#include <optional>

namespace core {

class ReadingHistory {
public:
    // What moved the section at the top.
    enum class Move { Jump, Step };

    // A new history: nothing to go back or forward to (a query or UnQuery, a new record set).
    void clear();

    // The section at the top changed from left by a jump or a step of the data control: left is
    // recorded and the forward entries go. A step right after a step records nothing, so a run of
    // steps is one entry.
    void record(const QVariant& left, Move move);

    bool canGoBack() const { return !m_back.isEmpty(); }
    bool canGoForward() const { return !m_forward.isEmpty(); }

    // The section to show for Back (Forward), current becoming the first entry of the other way;
    // nothing when there is nowhere to go.
    std::optional<QVariant> back(const QVariant& current);
    std::optional<QVariant> forward(const QVariant& current);


    // A reader who jumps all day keeps the last thousand pages.
    static constexpr int kLimit = 1000;

private:
    QList<QVariant> m_back;     // the last entry is the page Back shows
    QList<QVariant> m_forward;  // the last entry is the page Forward shows
    bool m_lastWasStep = false;
};

}  // namespace core
