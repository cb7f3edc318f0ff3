/*
 * Answers the program's dialogs without a user, gives a run its own folder and environment, and
 * tells when a widget has been painted. The order matters: the folder's environment variables are
 * set first, then the application object is made, since the paint watch installs itself on it, and
 * then the window is opened. Opening a window puts a watch on the page's viewport before showing
 * it, runs events until a paint is counted, and can then wait for the remaining rows. Failures
 * come back as false or null.
 */
#include "bench_support.h"

#include "display_sync.h"

#include "core/reader_settings.h"
#include "core/record_set.h"
#include "core/settings.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QWidget>
#include <cstring>

namespace bench {

QuietServices::QuietServices()
{
    // The program keeps a pointer to this object, so it must live as long as dialogs may be asked
    // for. The destructor sets null and does not bring back an earlier object, so two must not
    // overlap.
    platform::setServices(this);
}

QuietServices::~QuietServices()
{
    platform::setServices(nullptr);
}

platform::Answer QuietServices::message(QWidget*, const QString& text, const QString&, platform::Icon,
                                        platform::Buttons buttons)
{
    ++messages;
    lastMessage = text;
    return buttons == platform::Buttons::YesNo ? platform::Answer::Yes : platform::Answer::Ok;
}

std::optional<QString> QuietServices::saveFileName(QWidget*, const platform::SaveDialogSettings&)
{
    return std::nullopt;
}

std::optional<QString> QuietServices::openFileName(QWidget*, const platform::SaveDialogSettings&)
{
    return std::nullopt;
}

bool QuietServices::printDialog(QWidget*, QPrinter&)
{
    return false;
}

bool QuietServices::printPreview(QWidget*, QPrinter&, const QString&, const SheetPainter&)
{
    return false;
}

std::optional<platform::FontChoice> QuietServices::fontDialog(QWidget*, const platform::FontChoice&)
{
    return std::nullopt;
}

std::optional<qint32> QuietServices::colorDialog(QWidget*, qint32)
{
    return std::nullopt;
}

void QuietServices::beep() {}

QDate QuietServices::today()
{
    // A fixed day, so that what depends on the date is the same in every run.
    return QDate(2026, 6, 1);
}

bool BookFolder::prepare(const QString& book, QString* error)
{
    if (!m_root.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString root = m_root.path();
    for (const char* sub : {"config", "data", "home", "work"})
        QDir(root).mkpath(QString::fromLatin1(sub));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(root + QStringLiteral("/data")));
    qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
    // QFile::copy does not overwrite, so a second call on the same folder fails here. The copy
    // comes before the change of folder below, which would make a relative book path point
    // elsewhere.
    if (!QFile::copy(book, bookPath())) {
        *error = QStringLiteral("cannot copy the book %1").arg(book);
        return false;
    }
    // The copy takes over the permissions of the source, so a read-only book would otherwise give
    // a copy that cannot be written.
    QFile::setPermissions(bookPath(), QFile::ReadOwner | QFile::WriteOwner);
    if (!QDir::setCurrent(workDir())) {
        *error = QStringLiteral("cannot enter %1").arg(workDir());
        return false;
    }
    return true;
}

QString BookFolder::workDir() const
{
    return m_root.path() + QStringLiteral("/work");
}

QString BookFolder::bookPath() const
{
    return workDir() + QStringLiteral("/korvin.mdb");
}

PaintWatch::PaintWatch(Match match) : m_match(std::move(match))
{
    QCoreApplication::instance()->installEventFilter(this);
}

PaintWatch::PaintWatch(const QWidget* widget) : PaintWatch([widget](const QWidget* w) { return w == widget; }) {}

PaintWatch::~PaintWatch()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool PaintWatch::eventFilter(QObject* watched, QEvent* event)
{
    // An application filter runs before the widget gets the event, so the count rises just before
    // the painting itself.
    if (event->type() == QEvent::Paint && watched->isWidgetType() && m_match(static_cast<const QWidget*>(watched)))
        ++m_count;
    // False passes the event on; true would keep the widget from being painted.
    return false;
}

bool PaintWatch::waitSince(int before, int timeoutMs) const
{
    // A widget is painted while its window's backing store is brought up to date, and the
    // flush to the screen follows within the same event; so the event that delivered the paint
    // has returned once the window shows it. Nothing is waited for with a sleep: a pending
    // update is delivered by the next round of events, whatever the platform.
    QElapsedTimer clock;
    clock.start();
    // With before at 3, the loop ends once the count is 4. The time limit is checked after a round
    // of events, so a paint delivered in a late round still succeeds.
    while (m_count <= before) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (m_count <= before && clock.elapsed() > timeoutMs)
            return false;
    }
    syncWithDisplay();
    return true;
}

bool isViewportOf(const QWidget* widget, const char* boxName)
{
    const auto* box = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
    return box && box->viewport() == widget && box->objectName() == QLatin1String(boxName);
}

QString takeBookArgument(int& argc, char** argv)
{
    QString book;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        // With the arguments prog, --book=a and --x, --x moves to index 1 and argc becomes 2. The
        // last of several --book= arguments wins.
        if (std::strncmp(argv[i], "--book=", 7) == 0)
            book = QString::fromLocal8Bit(argv[i] + 7);
        else
            argv[out++] = argv[i];
    }
    argc = out;
    argv[argc] = nullptr;
    return book;
}

bool completeOpening(frmMain& window)
{
    window.completeOpening();
    QElapsedTimer waited;
    waited.start();
    while (!window.records().rowsComplete() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return window.records().rowsComplete();
}

std::unique_ptr<frmMain> openMainWindow(int sectionsPerPage, bool rest)
{
    core::readerSettings().reset();
    core::LoadSettings();
    core::readerSettings().editDisplay(
        [&](core::DisplaySettings& d) { d.ParagraphsPerPage = qint16(sectionsPerPage); });
    auto w = std::make_unique<frmMain>();
    if (!w->Form_Load())
        return nullptr;
    // Made before the window is shown, so that no early paint is missed; its count starts at 0,
    // hence waitSince(0).
    const PaintWatch painted(w->txtMain->viewport());
    w->show();
    if (!w->openRecordSet() || !painted.waitSince(0))
        return nullptr;
    if (rest && !completeOpening(*w))
        return nullptr;
    return w;
}

}  // namespace bench
