#include "platform/window_fonts.h"

#include "platform/program_style.h"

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

void useProgramStyle(QApplication& application)
{
    // The style a platform theme names is chosen when the application is made; this replaces
    // it, and nothing the theme does later chooses another.
    if (!qobject_cast<ProgramStyle*>(application.style()))
        QApplication::setStyle(new ProgramStyle);
}

}  // namespace platform
