#pragma once
// The lines of the headers index and its title, composed without the window.

#include <QString>
#include <QVariant>

namespace core::search {

inline constexpr int kHeaderLimit = 500;
inline constexpr int kHeaderChars = 70;
// The title of a list of headers cut at kHeaderLimit: the headers index, the Feast writings.
inline const QString kHeaderLimitTitle = QStringLiteral("Only 500 headers can be shown");

// One line of the list: " Page: ", the page, two blanks, the first 70 characters (kHeaderChars)
// of the body without its surrounding blanks, and "...".
QString headerLine(const QVariant& page, const QVariant& body);

// The ID of a section as the list keeps it, a 16-bit number; an ID that does not fit (or none at
// all) cannot be listed and ends the walk like any other failure (std::runtime_error).
qint16 headerId(const QVariant& id);

// The title of a list of count lines; empty when the list is empty (the title stays as it was).
QString headersTitle(int count, bool limitReached, bool queryActive);

}  // namespace core::search
