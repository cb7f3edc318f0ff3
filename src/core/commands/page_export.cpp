#include "core/commands/page_export.h"

#include "core/globals.h"

namespace commands {

QString composeExportText(const QString& caption, const QString& pageText, const QString& note)
{
    QString content = caption + app::kCrLf + app::kCrLf + pageText + app::kCrLf;
    // A note of a single character is what an emptied note pane leaves behind (a blank), so it
    // is not worth a heading of its own.
    if (note.size() > 1)
        content += QStringLiteral("Your Note:") + app::kCrLf + note;
    return content + app::kCrLf;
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
    return pageText + app::kCrLf + app::kCrLf + app::kBookTitle + QStringLiteral(" p.") + number;
}

}  // namespace commands
