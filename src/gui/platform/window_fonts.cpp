#include "gui/platform/window_fonts.h"

#include "core/reader_settings.h"
#include "gui/platform/program_style.h"

#include <QApplication>
#include <QWidget>

namespace platform {

QFont dialogFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

void useDialogFont(QWidget* window)
{
    window->setFont(dialogFont());
}

QFont displayFont(QFont f, const core::DisplaySettings& s)
{
    f.setBold(s.FontBold != 0);
    f.setPointSize(qMax<int>(1, s.FontSize));
    f.setFamily(s.FontName);
    f.setItalic(s.FontItalic != 0);
    return f;
}

void useProgramStyle(QApplication& application)
{
    // The style a platform theme names is chosen when the application is made; this replaces
    // it, and nothing the theme does later chooses another.
    if (!qobject_cast<ProgramStyle*>(application.style()))
        QApplication::setStyle(new ProgramStyle);
}

}  // namespace platform
