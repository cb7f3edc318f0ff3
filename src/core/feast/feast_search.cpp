/*
 * Searches the book for a theme on a record set of its own and turns the rows into list entries
 * and composed writings. A successful open has to come first; until then the other methods return
 * empty results or do nothing. The current record source is the shared state: search replaces it,
 * entries walks whatever it holds, and writings looks up the chosen IDs in that same set, so
 * calling backToWholeBook in between changes the rows they see.
 */
#include "core/feast/feast_search.h"

#include "core/record_set.h"
#include "core/criteria.h"
#include "core/feast/feast_logic.h"

namespace core::feast {

namespace {

// The criterion that finds one section again by its identifier.
QString idCriterion(const QVariant& id)
{
    bool isNumber = false;
    const qint64 n = id.toLongLong(&isNumber);
    // A text "12" converts to a number as well, so the type is checked too: the text gives ID =
    // '12', the number 12 gives ID = 12.
    if (isNumber && id.typeId() != QMetaType::QString)
        return QStringLiteral("ID = ") + QString::number(n);
    return QStringLiteral("ID = ") + core::quoteLiteral(id.toString());
}

}  // namespace

FeastSearch::FeastSearch() = default;

// Members are destroyed in reverse order of declaration, so the record set goes before the
// database it was built on.
FeastSearch::~FeastSearch() = default;

bool FeastSearch::open(const QString& path, QString* error)
{
    QString why;
    m_database = core::BookDatabase::open(path, &why);
    if (m_database) {
        m_records = std::make_unique<core::RecordSet>(*m_database);
        m_records->setRecordSource(core::kWholeBook);
        try {
            m_records->Refresh();
        } catch (const std::exception& e) {
            why = QString::fromUtf8(e.what());
            m_records.reset();
            m_database.reset();
        }
    }
    if (!m_database && error)
        *error = why;
    return m_database != nullptr;
}

void FeastSearch::backToWholeBook()
{
    if (!m_records)
        return;
    m_records->setRecordSource(core::kWholeBook);
    try {
        m_records->Refresh();
    } catch (const std::exception&) {
        // The table itself was readable when the book was opened; nothing more to do here.
    }
}

FeastSearch::Outcome FeastSearch::search(const QString& theme)
{
    Outcome outcome;
    // Without an open book the outcome keeps its initial values: Failed, with an empty
    // description.
    if (!m_records)
        return outcome;
    try {
        m_records->setRecordSource(searchSource(theme));
        m_records->Refresh();
    } catch (const std::exception& e) {
        // A theme the pattern rules cannot read (an open bracket, say) finds nothing.
        backToWholeBook();
        outcome.error = QString::fromUtf8(e.what());
        return outcome;
    }
    // Being at both ends at once means the set has no rows.
    if (m_records->isBOF() && m_records->isEOF()) {
        outcome.kind = Outcome::NothingFound;
        return outcome;
    }
    m_records->MoveLast();
    outcome.kind = Outcome::Found;
    outcome.count = m_records->RecordCount();
    return outcome;
}

FeastSearch::Entries FeastSearch::entries(int limit)
{
    Entries list;
    if (!m_records || m_records->RecordCount() == 0)
        return list;
    try {
        m_records->MoveFirst();
        int n = 0;
        while (!m_records->isEOF()) {
            list.entries << listEntry(m_records->field(QStringLiteral("page")), m_records->field(QStringLiteral("body")));
            list.ids << m_records->field(QStringLiteral("ID"));
            m_records->MoveNext();
            ++n;
            // True as soon as n equals limit, even when no row is left: with limit 3 and exactly 3
            // sections, limitReached is still set.
            if (n > limit - 1) {
                list.limitReached = true;
                break;
            }
        }
    } catch (const std::exception& e) {
        list.error = QString::fromUtf8(e.what());
    }
    return list;
}

QStringList FeastSearch::writings(const QList<QVariant>& ids, const QString& communityName, const QString& feastName,
                                  QString* error)
{
    QStringList composed;
    if (!m_records)
        return composed;
    try {
        for (const QVariant& id : ids) {
            m_records->FindFirst(idCriterion(id));
            if (m_records->NoMatch())
                continue;
            composed << composeWriting(communityName, feastName, m_records->field(QStringLiteral("roman")),
                                       m_records->field(QStringLiteral("body")), m_records->field(QStringLiteral("page")));
        }
    } catch (const std::exception& e) {
        // The error text is written only on failure, so a caller that tests it should pass in an
        // empty string.
        if (error)
            *error = QString::fromUtf8(e.what());
    }
    return composed;
}

}  // namespace core::feast
