// The items appended to the ends of the menus, each after a separator ("Print Pre&view..." right
// after "&Print"): the print preview, Back and Forward, all notes; and the mouse's back and
// forward buttons over the window and its controls. None of them belongs to a menu array, so
// the arrays keep their indexes.

#include "gui/commands/printing.h"
#include "core/reading/reading_session.h"
#include "gui/platform/common_dialog.h"
#include "gui/platform/event_filter.h"
#include "gui/platform/services.h"
#include "gui/reading/main_window.h"
#include "gui/search/frmAllNotes.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>

namespace {

QAction* appendItem(QMenu* menu, const char* name, const QString& caption, const QKeySequence& key)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    return a;
}

}  // namespace

void frmMain::setupAddedCommands()
{
    // File: right after "&Print".
    mnuPrintPreview = new QAction(QStringLiteral("Print Pre&view..."), mnuMain[0]);
    mnuPrintPreview->setObjectName(QStringLiteral("mnuPrintPreview"));
    mnuPrintPreview->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    mnuPrintPreview->setShortcutContext(Qt::WindowShortcut);
    mnuMain[0]->insertAction(mnuFile[1], mnuPrintPreview);
    connect(mnuPrintPreview, &QAction::triggered, this, [this] { showPrintPreview(); });

    // View: last.
    mnuMain[2]->addSeparator()->setObjectName(QStringLiteral("mnuHistorySeparator"));
    mnuBack = appendItem(mnuMain[2], "mnuBack", QStringLiteral("&Back"), QKeySequence(Qt::ALT | Qt::Key_Left));
    mnuForward =
        appendItem(mnuMain[2], "mnuForward", QStringLiteral("&Forward"), QKeySequence(Qt::ALT | Qt::Key_Right));
    connect(mnuBack, &QAction::triggered, this, [this] { m_session->goBack(); });
    connect(mnuForward, &QAction::triggered, this, [this] { m_session->goForward(); });
    auto historyItems = [this] {
        mnuBack->setEnabled(m_session->canGoBack());
        mnuForward->setEnabled(m_session->canGoForward());
    };
    connect(m_session, &core::ReadingSession::historyChanged, this, historyItems);
    historyItems();

    // Tools: last.
    mnuMain[3]->addSeparator()->setObjectName(QStringLiteral("mnuAllNotesSeparator"));
    mnuAllNotes =
        appendItem(mnuMain[3], "mnuAllNotes", QStringLiteral("All &Notes..."), QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(mnuAllNotes, &QAction::triggered, this, [this] { showAllNotes(); });

    // Back and Forward of the mouse, wherever the pointer is over the window. The press does it;
    // the release of the same button is taken too, so no control sees half a click.
    auto* buttons = new platform::EventFilter(this, [this](QObject*, QEvent* event) {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        const Qt::MouseButton button = static_cast<QMouseEvent*>(event)->button();
        if (button != Qt::BackButton && button != Qt::ForwardButton)
            return false;
        if (type != QEvent::MouseButtonRelease) {
            if (button == Qt::BackButton)
                m_session->goBack();
            else
                m_session->goForward();
        }
        return true;
    });
    installEventFilter(buttons);
    for (QWidget* control : findChildren<QWidget*>())
        control->installEventFilter(buttons);
}

void frmMain::showAllNotes()
{
    if (!hasRecords())
        return;
    // Chosen again, the open window is read again and comes to the front.
    if (auto* open = qobject_cast<frmAllNotes*>(openWindow(QStringLiteral("frmAllNotes"))))
        open->refresh();
    showWindow(QStringLiteral("frmAllNotes"), [this] { return new frmAllNotes(this, *m_session, *cdlPrint); });
}

void frmMain::showPrintPreview()
{
    const std::optional<QString> text = printText();
    if (!text)
        return;
    commands::previewSheets(this, *cdlPrint, {*text},
                            [this, &text](QPrinter& p) { return commands::PrintText(p, *text, cdlPrint->Copies, this); });
}
