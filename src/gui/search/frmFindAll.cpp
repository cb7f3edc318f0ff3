#include "gui/search/frmFindAll.h"

#include "core/record_set.h"
#include "core/reader_settings.h"
#include "core/text.h"
#include "core/reading/note_binding.h"
#include "core/reading/reading_session.h"
#include "gui/platform/keyboard.h"
#include "gui/platform/text_box.h"
#include "gui/platform/units.h"
#include "gui/platform/window_fonts.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QFontMetricsF>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTextEdit>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// A line of the list with its match in bold: the text before it, the match, the rest, cut at the
// right edge of the line.
class FoundLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QWidget* widget = opt.widget;
        const QStyle* style = widget ? widget->style() : QApplication::style();
        const QString text = opt.text;
        opt.text.clear();
        painter->save();
        painter->setClipRect(opt.rect);
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

        const QPoint bold = index.data(FoundSectionsModel::BoldRole).toPoint();
        const qsizetype start = std::clamp<qsizetype>(bold.x(), 0, text.size());
        const qsizetype length = std::clamp<qsizetype>(bold.y(), 0, text.size() - start);
        QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->setPen(opt.palette.color(
            group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect line = opt.rect.adjusted(margin, 0, -margin, 0);
        // The text before the match, the match in bold, the rest, each laid out in a font kept
        // from line to line (a format range would make a font of its own for every line), and
        // none of what lies past the right edge. Each part keeps the glyphs shaped to measure it,
        // which drawing it would otherwise shape again.
        if (m_font != opt.font || !m_known) {
            m_font = opt.font;
            m_bold = opt.font;
            m_bold.setBold(true);
            m_known = true;
        }
        qreal x = line.left();
        // The parts share the baseline of the regular font, centred in the line.
        const QFontMetricsF metrics(m_font);
        const qreal baseline = line.top() + (line.height() - metrics.height()) / 2.0 + metrics.ascent();
        const QStringView whole(text);
        const QStringView parts[3] = {whole.first(start), whole.sliced(start, length), whole.sliced(start + length)};
        for (int i = 0; i < 3 && x < line.right(); ++i) {
            if (parts[i].isEmpty())
                continue;
            QTextLayout layout(parts[i].toString(), i == 1 ? m_bold : m_font, painter->device());
            layout.setCacheEnabled(true);
            layout.beginLayout();
            QTextLine row = layout.createLine();
            row.setLineWidth(1e6);
            layout.endLayout();
            layout.draw(painter, QPointF(x, baseline - row.ascent()));
            x += row.naturalTextWidth();
        }
        painter->restore();
    }

private:
    mutable QFont m_font;
    mutable QFont m_bold;
    mutable bool m_known = false;
};

}  // namespace

// ---------------------------------------------------------------------------------------------

void FoundSectionsModel::reset(const core::search::FindAll* search)
{
    beginResetModel();
    m_search = search;
    m_lineRow = -1;
    m_rows = search ? int(search->sections().size()) : 0;
    endResetModel();
}

void FoundSectionsModel::grow()
{
    if (!m_search || m_search->sections().size() <= m_rows)
        return;
    beginInsertRows(QModelIndex(), m_rows, int(m_search->sections().size()) - 1);
    m_rows = int(m_search->sections().size());
    endInsertRows();
}

int FoundSectionsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

QVariant FoundSectionsModel::data(const QModelIndex& index, int role) const
{
    if (!m_search || !index.isValid() || index.row() >= m_rows)
        return {};
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole && role != BoldRole)
        return {};
    // The delegate asks for a line's text and then its bold part: the line is composed once.
    if (m_lineRow != index.row()) {
        m_line = m_search->line(index.row());
        m_lineRow = index.row();
    }
    const core::search::ListLine& line = m_line;
    if (role == BoldRole)
        return QPoint(int(line.boldStart), int(line.boldLength));
    return line.text;
}

// ---------------------------------------------------------------------------------------------

frmFindAll::frmFindAll(QWidget* parent, core::ReadingSession& session, platform::TextBox& page,
                       platform::TextBox& note, const QString& text, bool wholeWord)
    : QDialog(parent), m_session(session), m_page(page), m_note(note), m_model(new FoundSectionsModel(this))
{
    setObjectName(QStringLiteral("frmFindAll"));
    setWindowTitle(QStringLiteral("Find All"));
    setModal(false);
    platform::useDialogFont(this);
    resize(platform::twipsToPixels(9600), platform::twipsToPixels(5490));

    lblFind = new QLabel(QStringLiteral("Find:"), this);
    lblFind->setObjectName(QStringLiteral("lblFind"));
    txtFindAll = new QLineEdit(this);
    txtFindAll->setObjectName(QStringLiteral("txtFindAll"));
    txtFindAll->setAccessibleName(lblFind->text());
    lblFind->setBuddy(txtFindAll);
    txtFindAll->setText(core::trimBlanks(text));
    txtFindAll->installEventFilter(this);

    optFindAll[0] = new QRadioButton(QStringLiteral("Whole Word"), this);
    optFindAll[1] = new QRadioButton(QStringLiteral("Any Part"), this);
    for (int i = 0; i < 2; ++i)
        optFindAll[i]->setObjectName(QStringLiteral("optFindAll_%1").arg(i));
    optFindAll[wholeWord ? 0 : 1]->setChecked(true);

    // "Search in:" and its two boxes on one line of their own, without a frame around them: the
    // window needs no more room than its list and one line for each of its rows of controls.
    lblSearchIn = new QLabel(QStringLiteral("Search in:"), this);
    lblSearchIn->setObjectName(QStringLiteral("lblSearchIn"));
    chkSearchIn[0] = new QCheckBox(QStringLiteral("the book's text"), this);
    chkSearchIn[1] = new QCheckBox(QStringLiteral("my notes"), this);
    for (int i = 0; i < 2; ++i) {
        chkSearchIn[i]->setObjectName(QStringLiteral("chkSearchIn_%1").arg(i));
        // What a frame's title would tell a screen reader.
        chkSearchIn[i]->setAccessibleDescription(lblSearchIn->text());
    }
    chkSearchIn[0]->setChecked(true);

    lblCount = new QLabel(this);
    lblCount->setObjectName(QStringLiteral("lblCount"));
    lblCount->setTextFormat(Qt::PlainText);
    // A new count takes the line's room as it is: the window is not laid out again for it.
    lblCount->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    lstFound = new QListView(this);
    lstFound->setObjectName(QStringLiteral("lstFound"));
    lstFound->setAccessibleName(QStringLiteral("Sections found"));
    lstFound->setModel(m_model);
    lstFound->setSelectionMode(QAbstractItemView::SingleSelection);
    lstFound->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // One line each, in one font: the view need not measure every line of a long list.
    lstFound->setUniformItemSizes(true);
    lstFound->setItemDelegate(new FoundLineDelegate(lstFound));
    lstFound->installEventFilter(this);

    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->setAutoDefault(false);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(lblFind);
    findRow->addWidget(txtFindAll, 1);
    findRow->addWidget(optFindAll[0]);
    findRow->addWidget(optFindAll[1]);
    auto* inRow = new QHBoxLayout;
    inRow->addWidget(lblSearchIn);
    inRow->addWidget(chkSearchIn[0]);
    inRow->addWidget(chkSearchIn[1]);
    inRow->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblCount, 1);
    buttons->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(findRow);
    layout->addLayout(inRow);
    layout->addWidget(lstFound, 1);
    layout->addLayout(buttons);
    platform::setTabChain({txtFindAll, optFindAll[0], optFindAll[1], chkSearchIn[0], chkSearchIn[1], lstFound, cmdClose});
    platform::tabToSelectedOption({optFindAll[0], optFindAll[1]});

    m_pause.setSingleShot(true);
    m_pause.setInterval(kTypingPauseMs);
    m_slices.setSingleShot(true);
    m_slices.setInterval(0);
    connect(&m_pause, &QTimer::timeout, this, [this] { startSearch(); });
    connect(&m_slices, &QTimer::timeout, this, [this] { searchSlice(); });
    // A new text marks the page once the list has been painted (or a moment later if it is not).
    m_marks.setSingleShot(true);
    connect(&m_marks, &QTimer::timeout, this, [this] { markPage(); });
    lstFound->viewport()->installEventFilter(this);
    connect(txtFindAll, &QLineEdit::textChanged, this, [this] { m_pause.start(); });
    for (QAbstractButton* choice : {static_cast<QAbstractButton*>(optFindAll[0]), static_cast<QAbstractButton*>(chkSearchIn[0]),
                                    static_cast<QAbstractButton*>(chkSearchIn[1])})
        connect(choice, &QAbstractButton::toggled, this, [this] { startSearch(); });
    connect(lstFound, &QListView::doubleClicked, this, [this](const QModelIndex& index) { showFound(index.row()); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { close(); });
    // The marks follow the page, and the list the record set.
    connect(&m_session, &core::ReadingSession::pageComposed, this, [this] { markPage(); });
    connect(&m_session, &core::ReadingSession::historyChanged, this, [this] {
        if (listIsStale())
            startSearch();
    });

    startSearch();
}

frmFindAll::~frmFindAll()
{
    clearMarks();
}

bool frmFindAll::searching() const
{
    return m_pause.isActive() || (m_search && m_search->state() == core::search::FindAll::State::Running);
}

void frmFindAll::startSearch()
{
    m_pause.stop();
    m_slices.stop();
    core::search::FindAllRequest request;
    request.typed = txtFindAll->text();
    request.wholeWord = optFindAll[0]->isChecked();
    request.inBody = chkSearchIn[0]->isChecked();
    request.inNotes = chkSearchIn[1]->isChecked();
    // The list is made afresh: the model lets go of the old one before it goes.
    m_model->reset(nullptr);
    m_search = std::make_unique<core::search::FindAll>(request);
    m_model->reset(m_search.get());
    m_source = m_session.hasRecords() ? m_session.records().recordSource() : QString();
    m_queryActive = m_session.flags().QueryActive;
    // A note still being typed is part of what the notes hold.
    if (request.inNotes)
        m_session.notes().writePending();
    m_marksPending = true;
    m_marks.start(kMarksLaterMs);
    // A search done within its first slice (most are) tells its count at once, and the count
    // line is set and announced once: "Searching..." only for one that goes on.
    if (m_search->state() == core::search::FindAll::State::Running)
        searchSlice();
    setCountLine();
}

void frmFindAll::searchSlice()
{
    if (!m_search || !m_session.hasRecords())
        return;
    // Slices for about a frame, then the events of the window (the reader's keys) have their turn.
    QElapsedTimer turn;
    turn.start();
    bool more = true;
    while (more && turn.elapsed() < kTurnMs)
        more = m_search->step(m_session.records(), core::search::FindAll::kSliceRows);
    m_model->grow();
    if (more) {
        m_slices.start();
        return;
    }
    setCountLine();
    if (m_model->rowCount() > 0 && !lstFound->currentIndex().isValid())
        lstFound->setCurrentIndex(m_model->index(0));
}

void frmFindAll::searchNow()
{
    if (m_pause.isActive() || !m_search)
        startSearch();
    while (m_search && m_search->state() == core::search::FindAll::State::Running)
        searchSlice();
}

void frmFindAll::setCountLine()
{
    const QString line = m_search ? m_search->countLine(m_queryActive) : QString();
    if (lblCount->text() == line)
        return;
    lblCount->setText(line);
    // Announced: the label's new name, and the description of the box and the list, one of which
    // has the focus while the reader types or picks.
    QAccessibleEvent changed(lblCount, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    txtFindAll->setAccessibleDescription(line);
    lstFound->setAccessibleDescription(line);
}

bool frmFindAll::listIsStale() const
{
    if (!m_session.hasRecords())
        return false;
    return m_session.records().recordSource() != m_source || m_session.flags().QueryActive != m_queryActive;
}

void frmFindAll::showFound(int row)
{
    if (!m_search || row < 0 || row >= m_search->sections().size() || !m_session.hasRecords())
        return;
    if (listIsStale()) {
        startSearch();
        return;
    }
    const core::search::FoundSection found = m_search->sections().at(row);
    core::RecordSet& records = m_session.records();
    // Through the session, as every jump: the page is composed and the history records it.
    if (!m_session.run([&] { records.setBookmark(QVariant(found.rowId)); }))
        return;
    // The section is at the top of the page, so the first match on the page (or in the note pane)
    // is the line's.
    platform::TextBox& box = found.inNote ? m_note : m_page;
    const QString shown = box.text();
    core::LikeFinder::Match m = m_search->finder().find(shown, 0);
    if (m.start < 0)
        return;
    // Whole Word's blanks are not part of what is shown selected.
    while (m.length > 1 && shown[m.start] == QLatin1Char(' ')) {
        ++m.start;
        --m.length;
    }
    while (m.length > 1 && shown[m.start + m.length - 1] == QLatin1Char(' '))
        --m.length;
    box.select(int(m.start), int(m.length));
    box.ensureCursorVisible();
}

qint32 frmFindAll::markerColour()
{
    const core::DisplaySettings& s = core::readerSettings().display();
    return core::search::markColour(s.ForeColor, s.BackColor);
}

void frmFindAll::markPage()
{
    m_marksPending = false;
    m_marks.stop();
    if (m_closing || !m_search || m_search->state() == core::search::FindAll::State::NothingToFind) {
        clearMarks();
        return;
    }
    QTextCharFormat mark;
    mark.setBackground(platform::colorFromPacked(markerColour()));
    const core::search::FindAllRequest& request = m_search->request();
    for (platform::TextBox* box : {&m_page, &m_note}) {
        QList<QTextEdit::ExtraSelection> marks;
        const bool wanted = box == &m_page ? request.inBody : request.inNotes;
        const QString text = wanted ? box->text() : QString();
        core::LikeFinder::Match m = text.isEmpty() ? core::LikeFinder::Match{-1, 0} : m_search->finder().find(text, 0);
        while (m.start >= 0 && m.length > 0) {
            QTextEdit::ExtraSelection selection;
            selection.cursor = QTextCursor(box->document());
            selection.cursor.setPosition(box->toEditorPosition(int(m.start)));
            selection.cursor.setPosition(box->toEditorPosition(int(m.start + m.length)), QTextCursor::KeepAnchor);
            selection.format = mark;
            marks << selection;
            m = m_search->finder().find(text, core::LikeFinder::nextFrom(m));
        }
        box->setExtraSelections(marks);
    }
}

void frmFindAll::clearMarks()
{
    m_page.setExtraSelections({});
    m_note.setExtraSelections({});
}

void frmFindAll::reject()
{
    close();
}

void frmFindAll::closeEvent(QCloseEvent* event)
{
    m_closing = true;
    m_pause.stop();
    m_slices.stop();
    m_marks.stop();
    clearMarks();
    event->accept();
}

bool frmFindAll::eventFilter(QObject* watched, QEvent* event)
{
    // The list the reader waits for is painted first; the marks on the page follow a frame later
    // (at once, they would hold up the list's way to the screen: the page's text is laid out
    // again for them).
    if (event->type() == QEvent::Paint && watched == lstFound->viewport() && m_marksPending) {
        m_marksPending = false;
        m_marks.start(kMarksAfterListMs);
    }
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == txtFindAll && enter) {
            // Enter searches at once and goes to the list.
            searchNow();
            lstFound->setFocus();
            return true;
        }
        // From the find box the arrows walk the list.
        if (watched == txtFindAll && (key->key() == Qt::Key_Down || key->key() == Qt::Key_Up)) {
            QCoreApplication::sendEvent(lstFound, event);
            return true;
        }
        if (watched == lstFound && enter) {
            showFound(lstFound->currentIndex().row());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
