/*
 * Loads the printing code from a shared library when it is first asked for and keeps the one
 * PrintSupport it hands out in g_support. Later calls return that object at once. A failure leaves
 * its reason in g_error, which printSupportOrTell shows to the reader.
 */
#include "gui/platform/print_support.h"

#include "gui/platform/services.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace platform {

namespace {

const char* const kLibraryFile = "libvelathra-print.so";

PrintSupport* g_support = nullptr;
QString g_error;
QString g_library;

// Beside the program (the build folder), then in the install's library folder.
QStringList libraryPlaces()
{
    // A path that was set replaces the usual places, with no falling back to them.
    if (!g_library.isEmpty())
        return {g_library};
    const QString beside = QCoreApplication::applicationDirPath();
    QStringList places{beside + QLatin1Char('/') + QLatin1String(kLibraryFile),
                       beside + QStringLiteral("/../" VELATHRA_LIBDIR "/velathra/") + QLatin1String(kLibraryFile)};
#ifdef VELATHRA_INSTALL_LIBDIR
    places << QStringLiteral(VELATHRA_INSTALL_LIBDIR "/velathra/") + QLatin1String(kLibraryFile);
#endif
    return places;
}

}  // namespace

PrintSupport* printSupport()
{
    if (g_support)
        return g_support;
    // Failure is not remembered: the next call searches again, with a fresh reason.
    g_error.clear();
    for (const QString& place : libraryPlaces()) {
        if (!QFileInfo::exists(place))
            continue;
        // Never unloaded: the printers and widgets it makes live as long as the program.
        QLibrary library(place);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        const auto entry = reinterpret_cast<VelathraPrintSupportEntry>(library.resolve(VELATHRA_PRINT_SUPPORT_ENTRY));
        if (entry && (g_support = entry()))
            return g_support;
        // The first file that exists decides. If it does not give a support object, later places
        // are not tried.
        g_error = library.errorString();
        return nullptr;
    }
    g_error = QStringLiteral("%1 was not found beside the program or in its install.").arg(QLatin1String(kLibraryFile));
    return nullptr;
}

QString printSupportError()
{
    return g_error;
}

PrintSupport* printSupportOrTell(QWidget* parent)
{
    PrintSupport* support = printSupport();
    if (!support)
        showMessage(parent, QStringLiteral("Printing is not available: %1").arg(g_error), QStringLiteral("Velathra"),
                    Icon::Exclamation);
    return support;
}

void setPrintSupportLibrary(const QString& path)
{
    // Counts only until a load has succeeded, since printSupport() then answers from g_support.
    g_library = path;
}

}  // namespace platform
