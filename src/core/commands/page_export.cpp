#include "core/commands/page_export.h"

#include "core/text.h"
#include "core/notice.h"

namespace core::commands {

QString composeExportText(const QString& caption, const QString& pageText, const QString& note)
{
    QString content = caption + core::kCrLf + core::kCrLf + pageText + core::kCrLf;
    // A note of a single character is what an emptied note pane leaves behind (a blank), so it
    // is not worth a heading of its own.
    if (note.size() > 1)
        content += QStringLiteral("Your Note:") + core::kCrLf + note;
    return content + core::kCrLf;
}

QString composePrintText(const QString& pageText, const QVariant& page)
{
    QString number;
    bool whole = false;
    const qlonglong value = page.toLongLong(&whole);
    if (whole)
        number = QString::number(value);
    else if (!page.isNull())
        number = page.toString();
    return pageText + core::kCrLf + core::kCrLf + core::kBookTitle + QStringLiteral(" p.") + number;
}

}  // namespace core::commands
