#include "core/search/header_lines.h"

#include "core/text.h"
#include "core/reading/page_composition.h"

#include <limits>
#include <stdexcept>

namespace core::search {

qint16 headerId(const QVariant& id)
{
    bool ok = false;
    const qlonglong value = id.isNull() ? 0 : id.toLongLong(&ok);
    if (!ok)
        throw std::runtime_error("Invalid use of Null");
    if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
        throw std::overflow_error("Overflow");
    return qint16(value);
}

QString headerLine(const QVariant& page, const QVariant& body)
{
    // The first kHeaderChars characters of the body without its outer blanks, without copying a
    // body of any length.
    const QString whole = body.isNull() ? QString() : body.toString();
    const QStringView text = core::trimBlanks(QStringView(whole)).left(kHeaderChars);
    const QString pageText = reading::fieldText(page);
    // Made at its full length at once: up to 500 of them are made while the index opens.
    const QStringView before = u" Page: ";
    const QStringView between = u"  ";
    const QStringView after = u"...";
    QString line;
    line.reserve(before.size() + pageText.size() + between.size() + text.size() + after.size());
    line.append(before).append(pageText).append(between).append(text).append(after);
    return line;
}

QString headersTitle(int count, bool limitReached, bool queryActive)
{
    if (limitReached)
        return kHeaderLimitTitle;
    if (count == 0)
        return QString();
    if (!queryActive)
        return QStringLiteral("All headers from current page onward (") + QString::number(count)
               + QStringLiteral(" displayed)");
    return QStringLiteral("Headers from your 'Query' (") + QString::number(count) + QStringLiteral(" displayed)");
}

}  // namespace core::search
