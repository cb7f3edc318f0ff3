#include "gui/app/desktop_identity.h"

#include "velathra_version.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

// The resources are linked from a static library: their registration is pulled in by name.
static void initDesktopResources()
{
    Q_INIT_RESOURCE(desktop);
}

namespace app {

QIcon programIcon()
{
    initDesktopResources();
    return QIcon::fromTheme(QLatin1String(velathra::kApplicationId),
                            QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(velathra::kApplicationId))));
}

QTranslator* loadQtTranslations(QCoreApplication& application, const QLocale& locale)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}

}  // namespace app
