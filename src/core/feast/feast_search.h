#pragma once
// The Feast wizard's search, on a record set of its own over the book file, so that the reader's
// page in the reading window stays where it is: the sections on a theme, the entries of the
// selection list and the writings of the sections the reader chose.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace core {
class BookDatabase;
class RecordSet;
}  // namespace core

namespace core::feast {

class FeastSearch {
public:
    FeastSearch();
    ~FeastSearch();
    FeastSearch(const FeastSearch&) = delete;
    FeastSearch& operator=(const FeastSearch&) = delete;

    // Opens the book file and the record set on the whole book. False with the description of
    // the failure; nothing is open then.
    bool open(const QString& path, QString* error);
    // The record set (null when the book is not open).
    core::RecordSet* records() const { return m_records.get(); }

    struct Outcome {
        enum Kind { Found, NothingFound, Failed } kind = Failed;
        int count = 0;  // Found: the number of sections, counted at the last of them
        QString error;  // Failed: the description; the record set is back on the whole book
    };
    // The sections whose body contains the theme anywhere. When none does, the record set holds
    // nothing until backToWholeBook.
    Outcome search(const QString& theme);
    void backToWholeBook();

    // The selection list: one entry and the ID for each section found, from the first, at most
    // limit of them. A failure ends the list with the entries read so far and its description.
    struct Entries {
        QStringList entries;
        QList<QVariant> ids;
        bool limitReached = false;
        QString error;
    };
    Entries entries(int limit);

    // The writings of the sections with these IDs, in this order, each found again in the set;
    // an ID no longer there is left out. A failure ends them with the writings composed so far.
    QStringList writings(const QList<QVariant>& ids, const QString& communityName, const QString& feastName,
                         QString* error);

private:
    std::unique_ptr<core::BookDatabase> m_database;
    std::unique_ptr<core::RecordSet> m_records;
};

}  // namespace core::feast
