#include "gui/search/frmAllNotes.h"

#include "gui/commands/save_as.h"
#include "core/book_database.h"
#include "core/notice.h"
#include "core/reading/note_binding.h"
#include "core/reading/reading_session.h"
#include "gui/platform/common_dialog.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/line_item_delegate.h"
#include "gui/platform/services.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frmAllNotes::frmAllNotes(QWidget* parent, core::ReadingSession& session, platform::CommonDialog& dialog)
    : QWidget(parent, Qt::Window), m_session(session), m_dialog(dialog)
{
    setObjectName(QStringLiteral("frmAllNotes"));
    setWindowTitle(QStringLiteral("All Notes"));
    platform::useDialogFont(this);
    resize(platform::twipsToPixels(8400), platform::twipsToPixels(5400));

    lblFilter = new QLabel(QStringLiteral("Show notes containing:"), this);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    txtFilter = new QLineEdit(this);
    txtFilter->setObjectName(QStringLiteral("txtFilter"));
    // Named by its label, colon and all, as the note search's box is.
    txtFilter->setAccessibleName(lblFilter->text());
    lblFilter->setBuddy(txtFilter);

    lstNotes = new QTreeWidget(this);
    lstNotes->setObjectName(QStringLiteral("lstNotes"));
    lstNotes->setAccessibleName(QStringLiteral("Notes"));
    lstNotes->setColumnCount(3);
    lstNotes->setHeaderLabels({QStringLiteral("Section"), QStringLiteral("Page"), QStringLiteral("Note")});
    lstNotes->setRootIsDecorated(false);
    lstNotes->setSelectionMode(QAbstractItemView::SingleSelection);
    lstNotes->setAllColumnsShowFocus(true);
    // One line of one font each: a thousand notes need not be measured one by one.
    lstNotes->setUniformRowHeights(true);
    lstNotes->setItemDelegate(new platform::LineItemDelegate(lstNotes));
    lstNotes->setColumnWidth(0, platform::twipsToPixels(900));
    lstNotes->setColumnWidth(1, platform::twipsToPixels(750));
    lstNotes->installEventFilter(this);
    txtFilter->installEventFilter(this);

    cmdExport = new QPushButton(QStringLiteral("&Export..."), this);
    cmdExport->setObjectName(QStringLiteral("cmdExport"));
    cmdExport->setAutoDefault(false);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(lblFilter);
    filterRow->addWidget(txtFilter, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdExport);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterRow);
    layout->addWidget(lstNotes, 1);
    layout->addLayout(buttons);
    platform::setTabChain({txtFilter, lstNotes, cmdExport, cmdClose});

    connect(txtFilter, &QLineEdit::textChanged, this, [this] { fill(); });
    connect(lstNotes, &QTreeWidget::itemDoubleClicked, this, [this] { showSelectedSection(); });
    connect(cmdExport, &QPushButton::clicked, this, [this] { exportNotes(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });

    refresh();
}

void frmAllNotes::refresh()
{
    // The pending note is written first, so the list, the export and the book agree; a write the
    // file refuses has been told by the note binding, and the list shows what the file holds.
    m_session.notes().writePending();
    const qint64 selected = [this] {
        const int row = lstNotes->indexOfTopLevelItem(lstNotes->currentItem());
        return row >= 0 && row < m_listed.size() ? m_listed[row].rowId : qint64(-1);
    }();
    m_all.clear();
    if (m_session.database()) {
        try {
            m_all = core::search::loadAllNotes(*m_session.database());
        } catch (const std::exception& e) {
            platform::showMessage(this, QString::fromUtf8(e.what()), core::kAppTitle, platform::Icon::Exclamation);
        }
    }
    fill();
    for (int row = 0; row < m_listed.size(); ++row) {
        if (m_listed[row].rowId == selected) {
            lstNotes->setCurrentItem(lstNotes->topLevelItem(row));
            break;
        }
    }
    m_fresh = true;
}

void frmAllNotes::fill()
{
    m_listed = core::search::filterNotes(m_all, txtFilter->text());
    QList<QTreeWidgetItem*> items;
    items.reserve(m_listed.size());
    for (const core::search::NoteEntry& e : std::as_const(m_listed))
        items << new QTreeWidgetItem(QStringList{e.section, e.page, e.firstLine});
    lstNotes->clear();
    lstNotes->addTopLevelItems(items);
    if (!items.isEmpty())
        lstNotes->setCurrentItem(items.first());
}

void frmAllNotes::showSelectedSection()
{
    const int row = lstNotes->indexOfTopLevelItem(lstNotes->currentItem());
    if (row < 0 || row >= m_listed.size())
        return;
    bool ok = false;
    const qint64 id = m_listed[row].id.toLongLong(&ok);
    // A section without a usable ID cannot be looked up; it is shown by nothing else either.
    if (ok)
        m_session.goToSection(id);
}

void frmAllNotes::exportNotes()
{
    // The sections' texts, for the quotations, are read for the export only.
    QList<core::search::NoteEntry> entries = m_listed;
    if (m_session.database()) {
        try {
            core::search::loadBodies(*m_session.database(), entries);
        } catch (const std::exception& e) {
            platform::showMessage(this, QString::fromUtf8(e.what()), core::kAppTitle, platform::Icon::Exclamation);
            return;
        }
    }
    commands::SaveAsFile file;
    file.title = QStringLiteral("Export All Notes");
    file.filter = QStringLiteral("Markdown File (*.md)|*.md");
    file.fileName = QStringLiteral("notes.md");
    file.bytes = [&entries] { return core::search::notesMarkdown(core::kBookTitle, platform::services().today(), entries); };
    // The page export and the Feast save go on presetting the name they had.
    const QString earlierName = m_dialog.FileName;
    commands::saveFileAs(this, m_dialog, file);
    m_dialog.FileName = earlierName;
}

bool frmAllNotes::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate && !m_fresh)
        refresh();
    else if (event->type() == QEvent::WindowDeactivate)
        m_fresh = false;
    return QWidget::event(event);
}

bool frmAllNotes::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (watched == lstNotes || watched == txtFilter)) {
            showSelectedSection();
            return true;
        }
        // From the filter box the arrows walk the list, as the reader narrows and picks.
        if (watched == txtFilter && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            QCoreApplication::sendEvent(lstNotes, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmAllNotes::keyPressEvent(QKeyEvent* event)
{
    // Esc is "&Close", as in the dialogs: a window beside the reading window has no key for it
    // of its own.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
