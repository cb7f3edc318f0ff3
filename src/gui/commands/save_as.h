#pragma once
// The save-as command shared by the export of the page and the Feast wizard's Save to Disk.

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QWidget;

namespace platform {
class CommonDialog;
}

namespace commands {

// The save-as dialog with this title for a text file, starting in the reader's home folder (a
// cancel ends the command without a word); for a file that is there the question "File Exists.
// Overwrite it?" (No ends it); then the text, made once the file is chosen, written whole or not
// at all. A failed write is told in one box, with the file and the system's reason; the earlier
// file stays as it was. The file written, or nothing when the command ended before or the write
// failed.
std::optional<QString> saveTextFileAs(QWidget* parent, platform::CommonDialog& dialog, const QString& title,
                                      const std::function<QString()>& text);

// The same command for a file of another kind: its dialog title, filter and preset name (empty:
// the name last chosen), and its bytes, made once the file is chosen.
struct SaveAsFile {
    QString title;
    QString filter;
    QString fileName;
    std::function<QByteArray()> bytes;
};
std::optional<QString> saveFileAs(QWidget* parent, platform::CommonDialog& dialog, const SaveAsFile& file);

}  // namespace commands
