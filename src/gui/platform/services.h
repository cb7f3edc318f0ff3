#pragma once
// The one seam between the program and the things that would stop a test: message boxes,
// the common dialogs, the printer choice, the beep and today's date. Production code calls
// platform::services(); tests install a scripted stand-in with platform::setServices().

#include "core/notice.h"

#include <QDate>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QWidget;
class QPrinter;

namespace platform {

enum class Icon { None, Information, Exclamation, Critical, Question };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

// Settings of a save-as dialog, as the commands give them.
struct SaveDialogSettings {
    QString title;
    QString filter;         // "Text File (*.txt)|*.txt": description and pattern separated by '|'
    QString initialFolder;  // empty: the platform's default
    QString fileName;       // preset name, may be empty
};

// Settings of a font dialog and the font chosen in it.
struct FontChoice {
    QString name;
    double pointSize = 12;
    bool bold = false;
    bool italic = false;
};

class Services {
public:
    virtual ~Services() = default;

    virtual Answer message(QWidget* parent, const QString& text, const QString& title, Icon icon,
                           Buttons buttons) = 0;
    // The chosen file name, or nothing when the reader cancelled.
    virtual std::optional<QString> saveFileName(QWidget* parent, const SaveDialogSettings& settings) = 0;
    // A dialog for choosing an existing file to read (the file name is the preset); the chosen
    // file, or nothing when the reader cancelled.
    virtual std::optional<QString> openFileName(QWidget* parent, const SaveDialogSettings& settings) = 0;
    // Shows the print dialog on the given printer (printer choice, number of copies). False when
    // the reader cancelled. The printer keeps the choices for the job that follows.
    virtual bool printDialog(QWidget* parent, QPrinter& printer) = 0;
    // Draws the sheets of a preview, or of the print made from it, on the printer: printing is
    // false while the preview draws its pages, true once the reader has chosen the printer and the
    // copies in the print dialog. False when the printer refused.
    using SheetPainter = std::function<bool(QPrinter& printer, bool printing)>;
    // A print preview window with this title: the sheets paint draws, with zoom and page buttons,
    // and a print button that shows the print dialog on the same printer and prints. True when the
    // reader printed from it.
    virtual bool printPreview(QWidget* parent, QPrinter& printer, const QString& title,
                              const SheetPainter& paint) = 0;
    // Opens on the face that draws the preset and offers no effects (underline, strikeout,
    // colour). The chosen font, or nothing when the reader cancelled.
    virtual std::optional<FontChoice> fontDialog(QWidget* parent, const FontChoice& preset) = 0;
    // Colours are packed 0x00BBGGRR.
    virtual std::optional<qint32> colorDialog(QWidget* parent, qint32 preset) = 0;
    virtual void beep() = 0;
    virtual QDate today() = 0;
};

// The services in force. Never null: the Qt implementation is used until a test installs another.
Services& services();
// Installs other services (tests); nullptr returns to the Qt implementation. Not owned.
void setServices(Services* services);

// The icon of a box that tells the reader a notice of the core.
inline Icon iconOf(core::NoticeIcon icon)
{
    switch (icon) {
    case core::NoticeIcon::Information: return Icon::Information;
    case core::NoticeIcon::Exclamation: return Icon::Exclamation;
    case core::NoticeIcon::Critical: return Icon::Critical;
    case core::NoticeIcon::None: break;
    }
    return Icon::None;
}

// Shorthand for the common case of a message with an OK button.
inline void showMessage(QWidget* parent, const QString& text, const QString& title, Icon icon)
{
    services().message(parent, text, title, icon, Buttons::Ok);
}

}  // namespace platform
