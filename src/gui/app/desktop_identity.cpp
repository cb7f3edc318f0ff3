#include "gui/app/desktop_identity.h"

#include "velathra_version.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLibraryInfo>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QTranslator>

#include <iterator>

// The resources are linked from a static library: their registration is pulled in by name.
static void initDesktopResources()
{
    Q_INIT_RESOURCE(desktop);
}

namespace app {

namespace {

// The sizes a window icon is given (set by the build, which draws the built-in pictures at them).
constexpr int kIconSides[] = {VELATHRA_ICON_SIDES};

// The icon built into the program: its drawing as pictures at each of those sizes.
QStringList builtInIconFiles()
{
    QStringList files;
    for (const int side : kIconSides)
        files << QStringLiteral(":/icons/%1.png").arg(side);
    return files;
}

// The values of the keys of the [Icon Theme] group of a theme's index.theme, split at commas.
struct ThemeIndex {
    QStringList directories;
    QStringList inherits;
};

ThemeIndex readThemeIndex(const QString& path)
{
    ThemeIndex index;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return index;
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (inGroup)
                break;
            inGroup = line == QLatin1String("[Icon Theme]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!inGroup || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QStringList values = line.mid(equals + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (key == QLatin1String("Directories") || key == QLatin1String("ScaledDirectories"))
            index.directories << values;
        else if (key == QLatin1String("Inherits"))
            index.inherits = values;
    }
    return index;
}

// The icon files of name in the first theme of the chain that has any (each theme followed by
// the themes it inherits, before the next), as the desktop's icon themes are searched.
QStringList themeIconFiles(const QString& name, QStringList themes, const QStringList& searchPaths)
{
    QStringList seen;
    while (!themes.isEmpty()) {
        const QString theme = themes.takeFirst().trimmed();
        if (theme.isEmpty() || seen.contains(theme))
            continue;
        seen << theme;
        // The folders that hold the theme, and its index from the first of them that has one.
        QStringList folders;
        ThemeIndex index;
        for (const QString& base : searchPaths) {
            const QString folder = base + QLatin1Char('/') + theme + QLatin1Char('/');
            if (!QFileInfo(folder).isDir())
                continue;
            folders << folder;
            if (index.directories.isEmpty() && QFileInfo::exists(folder + QStringLiteral("index.theme")))
                index = readThemeIndex(folder + QStringLiteral("index.theme"));
        }
        QStringList files;
        for (const QString& directory : std::as_const(index.directories))
            for (const QString& folder : std::as_const(folders))
                for (const char* suffix : {".png", ".svg"}) {
                    const QString file =
                        folder + directory.trimmed() + QLatin1Char('/') + name + QLatin1String(suffix);
                    if (QFileInfo::exists(file))
                        files << file;
                }
        if (!files.isEmpty())
            return files;
        themes = index.inherits + themes;
    }
    return {};
}

// A PNG picture (an icon theme's pictures are), read by Qt's own reader: told the format and not
// to guess it, Qt loads none of its image format plugins to ask them first.
QImage readPicture(const QString& file)
{
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The pictures of the files: a picture at its own size, and a drawing (SVG) at each size a window
// icon is given that no picture has. The drawings need the SVG library, which is loaded only
// when there is something to draw.
QList<QImage> drawIconFiles(const QStringList& files)
{
    QList<QImage> images;
    QList<QSize> sizes;
    for (const QString& file : files) {
        if (file.endsWith(QLatin1String(".svg")))
            continue;
        if (const QImage image = readPicture(file); !image.isNull()) {
            images << image;
            sizes << image.size();
        }
    }
    for (const QString& file : files) {
        if (!file.endsWith(QLatin1String(".svg")))
            continue;
        for (const int side : kIconSides) {
            if (sizes.contains(QSize(side, side)))
                continue;
            QImageReader reader(file);
            reader.setScaledSize(QSize(side, side));
            const QImage image = reader.read();
            if (!image.isNull())
                images << image;
        }
    }
    return images;
}

// The lookups still running; the application waits for them as it ends, rather than ending under
// them (the thread of one started just before the end still reads files and draws).
QList<QPointer<QThread>> g_iconLookups;

void waitForIconLookups()
{
    for (const QPointer<QThread>& thread : std::as_const(g_iconLookups))
        if (thread)
            thread->wait();
    g_iconLookups.clear();
}

}  // namespace

void useDesktopResources()
{
    initDesktopResources();
}

QList<int> programIconSides()
{
    return {std::begin(kIconSides), std::end(kIconSides)};
}

void findProgramIcon(QObject* context, std::function<void(const QIcon&)> done)
{
    initDesktopResources();
    QStringList themes{QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")};
    const QStringList searchPaths = QIcon::themeSearchPaths();
    QPointer<QObject> receiver(context);
    QThread* thread = QThread::create([themes, searchPaths, receiver, done = std::move(done)] {
        QList<QImage> images =
            drawIconFiles(themeIconFiles(QLatin1String(velathra::kApplicationId), themes, searchPaths));
        if (images.isEmpty())
            images = drawIconFiles(builtInIconFiles());
        QMetaObject::invokeMethod(QCoreApplication::instance(), [receiver, done, images] {
            if (!receiver)
                return;
            QIcon icon;
            for (const QImage& image : images)
                icon.addPixmap(QPixmap::fromImage(image));
            done(icon);
        }, Qt::QueuedConnection);
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    if (g_iconLookups.isEmpty())
        qAddPostRoutine(waitForIconLookups);
    g_iconLookups.removeAll(nullptr);
    g_iconLookups << thread;
    thread->start(QThread::LowPriority);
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
