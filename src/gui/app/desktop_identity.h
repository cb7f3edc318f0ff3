#pragma once
// What makes the program one of the desktop's own: its icon and Qt's texts in the desktop's
// language.

#include <QIcon>
#include <QLocale>

#include <functional>

class QCoreApplication;
class QTranslator;

namespace app {

// Makes the program's built-in resources known (its icon, the reader's guide and its pictures).
void useDesktopResources();

// The sizes a window icon is given: the built-in icon has a picture at each, and a theme's
// drawing (SVG) is drawn at each that the theme has no picture of.
QList<int> programIconSides();

// The program's icon: the desktop theme's icon of the application id, or the pictures built into
// the program when the theme has none. It is looked up beside the event loop: the theme's files
// are found and drawn at the sizes a window icon is given in a thread of its own, which the
// application waits for when it ends; then done gets the icon on the UI thread, unless context
// has gone by then.
void findProgramIcon(QObject* context, std::function<void(const QIcon&)> done);

// Installs Qt's own translations (qtbase_*.qm from Qt's translations folder) for the locale, so
// that Qt's dialogs and context menus speak the desktop's language. The translator installed
// (the application owns it), or null when Qt ships none for the locale (Qt's texts then stay in
// English).
QTranslator* loadQtTranslations(QCoreApplication& application, const QLocale& locale);

}  // namespace app
