#pragma once
// The reader's own place of the book (the first of the search list, in their data folder) may be
// a link: to a book kept on another drive, say. When that drive is not mounted the link leads
// nowhere, and the search list would go on to the next place and open another book, where the
// reader's notes would then be written without a word. The program tells the reader instead and
// opens nothing.

#include <QString>
#include <optional>

namespace core {

struct OwnPlaceRefusal {
    QString place;  // the reader's own place of the book
    QString why;    // "... is a link to ..., which is not there"
};

// Why the reader's own place cannot be used although a link stands there, or nothing.
std::optional<OwnPlaceRefusal> ownPlaceRefusal();

}  // namespace core
