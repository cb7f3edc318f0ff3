#pragma once
// The texts of the reading window, composed without any widget: the page of consecutive
// sections and the window caption.

#include <QString>
#include <QVariant>

namespace core {
class RecordSet;
}

namespace core::reading {

inline constexpr int kPageTextLimit = 31500;

struct ComposedPage {
    QString text;        // the bodies, each followed by CR LF CR LF, before the cut; no more
                         // than one character beyond the page text limit
    QVariant firstPage;  // page of the first composed section
    QVariant lastPage;   // page of the row the walk ended on (the next page's first section)
};

// Walks up to sectionsPerPage rows forward from the current row, composing their bodies, and
// returns to the first row. The caller guards the walk (RecordWalkActive).
ComposedPage composePage(core::RecordSet& records, int sectionsPerPage);

// The page text as shown: cut at 31500 characters with the warning appended when longer.
QString displayedPageText(const QString& pageText);

// The window caption: the book title, the section part and the page part.
QString composeCaption(const QVariant& roman, const QVariant& fromPage, const QVariant& toPage,
                       bool queryActive);

// The value of a field as text, as the program writes numbers: decimal digits, no blanks.
QString fieldText(const QVariant& value);

}  // namespace core::reading
