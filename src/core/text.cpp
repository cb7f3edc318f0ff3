/*
 * Trims by narrowing a view; the QString overload copies out the kept span.
 */
#include "core/text.h"

namespace core {

QStringView trimBlanks(QStringView text)
{
    while (!text.isEmpty() && text.front() == QLatin1Char(' '))
        text = text.mid(1);
    while (!text.isEmpty() && text.back() == QLatin1Char(' '))
        text.chop(1);
    return text;
}

QString trimBlanks(const QString& text)
{
    const QStringView kept = trimBlanks(QStringView(text));
    // The view points into text: " ab " gives mid(1, 2).
    return text.mid(kept.data() - text.constData(), kept.size());
}

}  // namespace core
