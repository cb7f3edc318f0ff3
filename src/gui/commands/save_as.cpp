/*
 * Asks for a file name, confirms the replacing of an existing file and writes the bytes. Both
 * public functions take one path: saveTextFileAs only wraps its text callback into a SaveAsFile
 * for saveFileAs. The content is made after the last question, so a cancelled command never builds
 * it. An empty result stands for cancel, a declined overwrite and a failed write alike.
 */
#include "gui/commands/save_as.h"

#include "core/book_location.h"
#include "core/commands/text_file.h"
#include "core/book_database.h"
#include "core/text.h"
#include "core/notice.h"
#include "gui/platform/common_dialog.h"
#include "core/platform/save_file.h"
#include "gui/platform/services.h"

#include <QScopeGuard>

namespace commands {

namespace {

void tellSaveFailure(QWidget* parent, const QString& path, const QString& reason)
{
    platform::showMessage(parent,
                          QStringLiteral("The file could not be saved: ") + path + core::kCrLf + core::kCrLf + reason +
                              core::kCrLf + core::kCrLf +
                              QStringLiteral("Nothing was written: a file of that name that was there before is "
                                             "left as it was."),
                          core::kBookTitle, platform::Icon::Exclamation);
}

}  // namespace

std::optional<QString> saveTextFileAs(QWidget* parent, platform::CommonDialog& dialog, const QString& title,
                                      const std::function<QString()>& text)
{
    // The lambda holds text by reference, which works because saveFileAs calls bytes before it
    // returns; a SaveAsFile kept for later would refer to a dead callback.
    return saveFileAs(parent, dialog,
                      {title, QStringLiteral("Text File (*.txt)|*.txt"), QString(),
                       [&text] { return core::commands::encodeTextFile(text()); }});
}

std::optional<QString> saveFileAs(QWidget* parent, platform::CommonDialog& dialog, const SaveAsFile& file)
{
    dialog.CancelError = true;
    // The dialog belongs to the caller and is used again, so the flag is switched off on every way
    // out, the early returns included.
    const auto cancelOff = qScopeGuard([&dialog] { dialog.CancelError = false; });
    dialog.DialogTitle = file.title;
    dialog.Filter = file.filter;
    dialog.InitDir = platform::defaultSaveFolder();
    if (!file.fileName.isEmpty())
        dialog.FileName = file.fileName;
    if (!dialog.ShowSave(parent))
        return std::nullopt;
    const QString fileName = dialog.FileName;
    if (fileName.isEmpty())
        return std::nullopt;
    if (core::FileExists(fileName)) {
        const platform::Answer answer =
            platform::services().message(parent, QStringLiteral("File Exists. Overwrite it?"), core::kBookTitle,
                                         platform::Icon::Question, platform::Buttons::YesNo);
        if (answer != platform::Answer::Yes)
            return std::nullopt;
    }
    QString error;
    if (!core::platform::saveFileWhole(fileName, file.bytes(), &error)) {
        tellSaveFailure(parent, fileName, error);
        return std::nullopt;
    }
    return fileName;
}

}  // namespace commands
