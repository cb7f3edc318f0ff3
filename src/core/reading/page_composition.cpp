/*
 * Builds the text and caption of a reading page from the record set's current row onward.
 * composePage gathers the bodies up to one character past the limit; displayedPageText takes that
 * extra character as the sign to cut and warn. The page values met at both ends of the walk go to
 * composeCaption, which formats them through fieldText.
 */
#include "core/reading/page_composition.h"

#include "core/record_set.h"
#include "core/text.h"
#include "core/notice.h"

namespace core::reading {

// The page never asks for more of a body than the rows keep of it.
static_assert(kPageTextLimit + 1 <= core::RecordSet::kBodyKept);

ComposedPage composePage(core::RecordSet& records, int sectionsPerPage)
{
    ComposedPage page;
    const QVariant start = records.Bookmark();
    page.firstPage = records.field(QStringLiteral("page"));
    for (int i = 0; i < sectionsPerPage; ++i) {
        // Past the limit nothing more is shown, so a body of millions of characters is never
        // copied whole: one character beyond the limit tells that the page was cut.
        if (page.text.size() <= kPageTextLimit) {
            // With 31,490 characters held, at most 11 more are asked for. The breaks count towards
            // the limit too, so the truncation brings the text back to 31,501.
            page.text += records.bodyStart(kPageTextLimit + 1 - page.text.size());
            page.text += core::kCrLf;
            page.text += core::kCrLf;
            page.text.truncate(kPageTextLimit + 1);
        }
        records.MoveNext();
        if (records.isEOF()) {
            // Back onto the last row, so that lastPage is read from a row and not past the end.
            records.MovePrevious();
            break;
        }
    }
    page.lastPage = records.field(QStringLiteral("page"));
    records.setBookmark(start);
    return page;
}

QString displayedPageText(const QString& pageText)
{
    if (pageText.size() <= kPageTextLimit)
        return pageText;
    return pageText.left(kPageTextLimit) + core::kCrLf + core::kCrLf + QString(17, QLatin1Char('-')) +
           core::kCrLf +
           QStringLiteral("WARNING: You requested more than 32,000 characters, which is more than can be "
                          "displayed. This output has been truncated to 31500 characters.");
}

QString fieldText(const QVariant& value)
{
    if (value.isNull())
        return QString();
    bool ok = false;
    const qlonglong n = value.toLongLong(&ok);
    // The type is tested as well, since the conversion alone also succeeds for a double and would
    // round 12.5 to 13.
    if (ok && (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int))
        return QString::number(n);
    return value.toString();
}

QString composeCaption(const QVariant& roman, const QVariant& fromPage, const QVariant& toPage,
                       bool queryActive)
{
    QString caption = core::kBookTitle;
    const QString section = roman.isNull() ? QString() : roman.toString();
    if (!section.isEmpty())
        caption += QStringLiteral(" - Section: ") + section;
    const QString from = fieldText(fromPage);
    const QString to = fieldText(toPage);
    // Pages 12 and 14 give "pp.12-14"; equal pages, or an active query, give "p.12".
    if (from == to || queryActive)
        caption += QStringLiteral("  p.") + from;
    else
        caption += QStringLiteral("  pp.") + from + QLatin1Char('-') + to;
    return caption;
}

}  // namespace core::reading
