// What a desktop reader expects of the window beyond its design, none of it in a menu array:
// the program's icon; Ctrl+Q beside Ctrl+X; zoom with Ctrl++ (or Ctrl+=), Ctrl+-, Ctrl+0 and
// Ctrl with the mouse wheel over the page or the note pane; the colour presets at the end of View;
// the reader's guide under Help (F1), before "&About..."; and a book file dropped onto the window, opened after asking.
// A dropped file never becomes text of the page, the note or the find box.

#include "core/book_location.h"
#include "core/reader_settings.h"
#include "core/text.h"
#include "core/notice.h"
#include "gui/app/desktop_identity.h"
#include "gui/app/startup.h"
#include "gui/commands/frmGuide.h"
#include "gui/platform/event_filter.h"
#include "gui/platform/services.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <iterator>
#include <optional>

using core::readerSettings;

namespace {

// The zoom's steps: the "&Font Size" sizes (10, 14, 17, 24, 30) and the steps between and
// beyond them.
constexpr qint16 kZoomSteps[] = {8, 9, 10, 11, 12, 14, 16, 17, 18, 20, 22, 24, 27, 30, 36, 42, 48, 60, 72};

// A colour preset: the text and background colours, packed 0x00BBGGRR as the options keep them.
struct ColourPreset {
    const char* name;
    const char* caption;
    qint32 foreColor;
    qint32 backColor;
};

constexpr ColourPreset kColourPresets[] = {
    {"mnuColoursBook", "&Book (white on blue)", 0xFFFFFF, 0xFF0000},
    {"mnuColoursPaper", "&Paper (black on white)", 0x000000, 0xFFFFFF},
    {"mnuColoursNight", "&Night (light on dark)", 0xE0E0E0, 0x1E1E1E},
    {"mnuColoursSepia", "&Sepia", 0x36465B, 0xD8ECF4},
};

// The zoom of the reading font. The size the reader chose (the "&Font Size" menu, the options,
// or the stored size at the start) is what Ctrl+0 goes back to; a size set by the zoom is kept
// as a choice in the menu is, and reaches the settings store at the end.
class Zoom : public QObject {
public:
    explicit Zoom(frmMain* main) : QObject(main), m_main(main) {}

    void step(int direction)
    {
        const qint16 current = readerSettings().display().FontSize;
        rememberChoice(current);
        std::optional<qint16> next;
        if (direction > 0) {
            const auto* it = std::upper_bound(std::begin(kZoomSteps), std::end(kZoomSteps), current);
            if (it != std::end(kZoomSteps))
                next = *it;
        } else {
            const auto* it = std::lower_bound(std::begin(kZoomSteps), std::end(kZoomSteps), current);
            if (it != std::begin(kZoomSteps))
                next = *(it - 1);
        }
        if (next)
            apply(*next);
    }

    void reset()
    {
        if (m_zoomed && *m_zoomed == readerSettings().display().FontSize && m_chosen != *m_zoomed)
            apply(m_chosen);
    }

    // Ctrl and the wheel: one step for each notch (120 eighths of a degree), finer wheels add up.
    void wheel(const QWheelEvent* event)
    {
        m_wheel += event->angleDelta().y();
        while (m_wheel >= 120) {
            m_wheel -= 120;
            step(+1);
        }
        while (m_wheel <= -120) {
            m_wheel += 120;
            step(-1);
        }
    }

private:
    void rememberChoice(qint16 current)
    {
        // Any size the zoom did not set was chosen otherwise since.
        if (!m_zoomed || *m_zoomed != current)
            m_chosen = current;
    }

    void apply(qint16 size)
    {
        readerSettings().editDisplay([&](core::DisplaySettings& d) { d.FontSize = size; });
        m_zoomed = size;
        for (int i = 0; i < 5; ++i)
            m_main->mnuFont[i]->setChecked(frmMain::kFontSizes[i] == size);
        m_main->ApplyFontSettings();
    }

    frmMain* m_main;
    qint16 m_chosen = 12;
    std::optional<qint16> m_zoomed;
    int m_wheel = 0;
};

QAction* windowKey(frmMain* main, const char* name, const QList<QKeySequence>& keys)
{
    auto* action = new QAction(main);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    main->addAction(action);
    return action;
}

// The first local file a drag carries when it is a book: an SQLite file or one in the Access
// format. Anything else is not taken.
std::optional<QString> droppedBook(const QMimeData* mime)
{
    if (!mime || !mime->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = mime->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return std::nullopt;
    const QString path = urls.first().toLocalFile();
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (!file.read(16).startsWith(QByteArray("SQLite format 3\0", 16)) && !core::isAccessFile(path))
        return std::nullopt;
    return path;
}

}  // namespace

void frmMain::setupDesktopManners()
{
    // The icon is looked up in the desktop's theme and drawn at its sizes, which takes some
    // milliseconds: that starts once the first page has been painted, in a thread beside the
    // event loop, so that the window answers the reader meanwhile. The program's other windows
    // get it too.
    auto* firstPaint = new platform::EventFilter(this, [this](QObject*, QEvent* event) {
        if (event->type() == QEvent::Paint) {
            QTimer::singleShot(0, this, [this] {
                // Once: the filter goes with the first of these.
                auto* filter = findChild<platform::EventFilter*>(QStringLiteral("iconAfterFirstPaint"));
                if (!filter)
                    return;
                delete filter;
                app::findProgramIcon(this, [this](const QIcon& icon) {
                    QApplication::setWindowIcon(icon);
                    setWindowIcon(icon);
                });
            });
        }
        return false;
    });
    firstPaint->setObjectName(QStringLiteral("iconAfterFirstPaint"));
    txtMain->viewport()->installEventFilter(firstPaint);

    // Ctrl+Q, the desktop's quit key, as "E&xit".
    connect(windowKey(this, "mnuQuit", {QKeySequence(Qt::CTRL | Qt::Key_Q)}), &QAction::triggered, this,
            [this] { mnuFile[4]->trigger(); });

    auto* zoom = new Zoom(this);
    connect(windowKey(this, "mnuZoomIn",
                      // Where + is Shift and =, Ctrl++ arrives with Shift.
                      {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
                       QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Plus)}),
            &QAction::triggered, this, [zoom] { zoom->step(+1); });
    connect(windowKey(this, "mnuZoomOut", {QKeySequence(Qt::CTRL | Qt::Key_Minus)}), &QAction::triggered, this,
            [zoom] { zoom->step(-1); });
    connect(windowKey(this, "mnuZoomReset", {QKeySequence(Qt::CTRL | Qt::Key_0)}), &QAction::triggered, this,
            [zoom] { zoom->reset(); });
    auto* wheel = new platform::EventFilter(this, [zoom](QObject*, QEvent* event) {
        if (event->type() != QEvent::Wheel)
            return false;
        const auto* w = static_cast<QWheelEvent*>(event);
        if (!(w->modifiers() & Qt::ControlModifier))
            return false;
        zoom->wheel(w);
        return true;
    });
    txtMain->viewport()->installEventFilter(wheel);
    txtNote->viewport()->installEventFilter(wheel);

    // View > "&Colours", last after a separator: each preset sets the colours as the options do.
    mnuMain[2]->addSeparator()->setObjectName(QStringLiteral("mnuColoursSeparator"));
    auto* colours = new QMenu(QStringLiteral("&Colours"), mnuMain[2]);
    colours->setObjectName(QStringLiteral("mnuColoursMenu"));
    colours->menuAction()->setObjectName(QStringLiteral("mnuColours"));
    mnuMain[2]->addMenu(colours);
    QList<QAction*> presets;
    for (const ColourPreset& preset : kColourPresets) {
        QAction* item = colours->addAction(QString::fromLatin1(preset.caption));
        item->setObjectName(QString::fromLatin1(preset.name));
        item->setCheckable(true);
        presets << item;
        connect(item, &QAction::triggered, this, [this, preset] {
            readerSettings().editDisplay([&preset](core::DisplaySettings& s) {
                s.ForeColor = preset.foreColor;
                s.BackColor = preset.backColor;
            });
            applyFontSettingsAndCheckPageSize();
        });
    }
    auto markPreset = [presets] {
        const core::DisplaySettings& s = readerSettings().display();
        for (int i = 0; i < presets.size(); ++i)
            presets[i]->setChecked(s.ForeColor == kColourPresets[i].foreColor &&
                                   s.BackColor == kColourPresets[i].backColor);
    };
    connect(colours, &QMenu::aboutToShow, this, markPreset);
    for (QAction* item : presets)
        connect(item, &QAction::triggered, this, markPreset);
    markPreset();

    // Help > "&Reader's Guide" (F1), before "&About...".
    auto* guide = new QAction(QStringLiteral("&Reader's Guide"), mnuMain[5]);
    guide->setObjectName(QStringLiteral("mnuGuide"));
    guide->setShortcut(QKeySequence(Qt::Key_F1));
    guide->setShortcutContext(Qt::WindowShortcut);
    mnuMain[5]->insertAction(mnuHelp, guide);
    connect(guide, &QAction::triggered, this,
            [this] { showWindow(QStringLiteral("frmGuide"), [this] { return new frmGuide(this); }); });

    // A book file dropped anywhere on the window. The text boxes would take a file's address as
    // text; the filter keeps every file from them, and takes a book for the window.
    setAcceptDrops(true);
    auto* drops = new platform::EventFilter(this, [this](QObject*, QEvent* event) {
        const QEvent::Type type = event->type();
        if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
            return false;
        auto* drag = static_cast<QDropEvent*>(event);
        if (!drag->mimeData() || !drag->mimeData()->hasUrls())
            return false;
        const std::optional<QString> book = droppedBook(drag->mimeData());
        if (!book) {
            drag->ignore();
            return true;
        }
        drag->acceptProposedAction();
        if (type == QEvent::Drop) {
            // Asked once the drop is over, not while the source still waits for its answer.
            const QString path = *book;
            QTimer::singleShot(0, this, [this, path] {
                if (!writePendingNote())
                    return;
                const platform::Answer answer = platform::services().message(
                    this, QStringLiteral("Open this book?") + core::kCrLf + core::kCrLf + path, core::kBookTitle,
                    platform::Icon::Question, platform::Buttons::YesNo);
                if (answer == platform::Answer::Yes)
                    app::openAnotherBook(this, path);
            });
        }
        return true;
    });
    installEventFilter(drops);
    for (QWidget* box : {static_cast<QWidget*>(txtMain->viewport()), static_cast<QWidget*>(txtNote->viewport()),
                         static_cast<QWidget*>(txtFind)})
        box->installEventFilter(drops);
}
