#include "core/reading/reading_session.h"

#include "core/bookmarks/bookmark_slots.h"
#include "core/commands/page_number.h"
#include "core/record_set.h"
#include "core/book_location.h"
#include "core/criteria.h"
#include "core/reader_settings.h"
#include "core/notice.h"
#include "core/reading/note_binding.h"
#include "core/reading/page_composition.h"
#include "core/search/header_lines.h"
#include "core/search/query_text.h"

#include <QScopeGuard>
#include <QTimer>

namespace core {

// The busy pointer for the length of a scope, however the scope ends.
class ReadingSession::Busy {
public:
    explicit Busy(ReadingSession& session) : m_session(session) { emit m_session.busyChanged(true); }
    ~Busy() { emit m_session.busyChanged(false); }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    ReadingSession& m_session;
};

// Whatever ends a page jump leaves its flag clear.
class ReadingSession::PageJump {
public:
    explicit PageJump(SessionFlags& flags) : m_flags(flags) { m_flags.PageJumpActive = true; }
    ~PageJump() { m_flags.PageJumpActive = false; }
    PageJump(const PageJump&) = delete;
    PageJump& operator=(const PageJump&) = delete;

private:
    SessionFlags& m_flags;
};

ReadingSession::ReadingSession(QObject* parent) : QObject(parent), m_notes(new NoteBinding(*this))
{
    connect(m_notes, &NoteBinding::notice, this, &ReadingSession::notice);
}

ReadingSession::~ReadingSession()
{
    // The record set's handlers reach into this session; silence them before it goes.
    if (m_records) {
        m_records->setBeforeMoveHandler({});
        m_records->setRepositionHandler({});
    }
    m_notes->setPane(nullptr);
}

bool ReadingSession::openBook(const QString& path, QString* error)
{
    m_databaseName = path;
    QString why;
    m_database = BookDatabase::open(path, &why);
    if (!m_database && error)
        *error = why;
    return m_database != nullptr;
}

BookOpening ReadingSession::openFoundBook(const FoundBook& found)
{
    BookOpening opening;
    BookPlace place;
    {
        const Busy busy(*this);
        place = placeBook(found, ConversionLimits(), m_conversionWatch);
    }
    if (!place.ok) {
        opening.failedFile = place.failedFile;
        opening.error = place.error;
        return opening;
    }
    if (!openBook(place.path, &opening.error)) {
        opening.failedFile = place.path;
        return opening;
    }
    opening.ok = true;
    if (!place.notice.isEmpty())
        opening.notice = Notice{place.notice, kBookTitle, NoticeIcon::Information};
    return opening;
}

bool ReadingSession::openRecordSet(QString* error)
{
    if (!m_database)
        return false;
    m_records = std::make_unique<RecordSet>(*m_database);
    m_records->setWalkFlag(&m_flags.RecordWalkActive);
    m_records->setBeforeMoveHandler([this] { m_notes->beforeMove(); });
    m_records->setRepositionHandler([this] { afterMove(); });
    try {
        m_records->setRecordSource(kWholeBook);
        m_records->Refresh();
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

bool ReadingSession::completeOpening()
{
    if (m_refused)
        return false;
    if (m_database && m_database->wholeCheck() == BookDatabase::WholeCheck::NotYet) {
        // The check of the whole file reads every page (a few tens of milliseconds on a large
        // book): it runs in a thread of its own while the window answers, and its outcome is
        // taken as soon as it has come, or by the first write, which waits for it. The rest of
        // the row list is read once the file has passed.
        m_database->startWholeCheck();
        auto* watch = new QTimer(this);
        watch->setInterval(5);
        connect(watch, &QTimer::timeout, this, [this, watch] {
            if (m_database && !m_refused && !m_database->wholeCheckCame())
                return;
            watch->deleteLater();
            if (ensureBookChecked())
                completeRows();
        });
        watch->start();
        return true;
    }
    if (!ensureBookChecked())
        return false;
    completeRows();
    return true;
}

void ReadingSession::completeRows()
{
    // In steps of a few thousand rows (about a millisecond each on a large book), each a turn of
    // the event loop of its own, so that the window answers between them.
    bool whole = true;
    if (m_records && run([this, &whole] { whole = m_records->completeRowsStep(kRowsPerStep); }) && !whole)
        QTimer::singleShot(0, this, &ReadingSession::completeRows);
}

bool ReadingSession::ensureBookChecked()
{
    if (m_refused)
        return false;
    if (!m_database || m_database->wholeCheck() == BookDatabase::WholeCheck::Passed)
        return true;
    QString why;
    if (m_database->checkWhole(&why))
        return true;
    m_refused = true;
    emit bookRefused(m_database->path(), why);
    return false;
}

bool ReadingSession::run(const std::function<void()>& operation)
{
    try {
        operation();
        return true;
    } catch (const std::exception& e) {
        emit notice({QString::fromUtf8(e.what()), kAppTitle, NoticeIcon::Exclamation});
        return false;
    }
}

void ReadingSession::afterMove()
{
    m_notes->afterMove();
    RecordSet& records = *m_records;
    m_flags.RecordFound = true;
    if (records.followsSearch() && records.NoMatch()) {
        if (m_flags.PageJumpActive) {
            m_flags.RecordFound = false;
            return;
        }
        emit notice({QStringLiteral("No more text found with your attributes."), kBookTitle, NoticeIcon::Information});
    }
    if (records.isEOF() && records.isBOF()) {
        // The whole book emptied by another program since it was opened: there is nothing to show
        // and no whole book to go back to.
        if (records.isWholeBook())
            return;
        emit notice({QStringLiteral("There were no paragraphs with the text you chose. Try other text, or less text."),
                     kBookTitle, NoticeIcon::Information});
        records.setRecordSource(kWholeBook);
        records.Refresh();
        return;
    }
    composePage();
}

void ReadingSession::composePage()
{
    if (m_flags.RecordWalkActive || !m_records || !m_records->hasCurrent())
        return;
    const Busy busy(*this);
    PageView view;
    // Every move of the walk runs this handler again, which composes nothing while the flag is set;
    // it is cleared only once the walk is back on the first section.
    m_flags.RecordWalkActive = true;
    try {
        const reading::ComposedPage page =
            reading::composePage(*m_records, readerSettings().display().ParagraphsPerPage);
        view.text = reading::displayedPageText(page.text);
        const QVariant roman = m_records->hasCurrent() ? m_records->field(QStringLiteral("roman")) : QVariant();
        view.caption = reading::composeCaption(roman, page.firstPage, page.lastPage, m_flags.QueryActive);
    } catch (...) {
        m_flags.RecordWalkActive = false;
        emit pageFailed();
        throw;
    }
    m_flags.RecordWalkActive = false;
    emit pageComposed(view);
    noteTopSection();
}

// ---------------------------------------------------------------------------------------------
// Query mode

bool ReadingSession::applyQuery(const QString& sql, const QString& findText, bool countWanted, QString* error)
{
    if (!m_records)
        return false;
    RecordSet& records = *m_records;
    try {
        m_flags.QueryActive = true;
        // An empty result makes the movement handler say so and return to the whole book.
        records.setRecordSource(sql);
        records.Refresh();
        if (records.isWholeBook())
            m_flags.QueryActive = false;
        emit findTextSet(findText);
        if (countWanted) {
            // The move that completes the count composes the last page of the result; the count is
            // told over it.
            records.MoveLast();
            if (!records.isWholeBook())
                emit notice({search::numberFoundMessage(records.RecordCount()), kBookTitle, NoticeIcon::Information});
        }
        if (records.isWholeBook()) {
            emit findTextSet(findText);
            emit showWanted();
            composePage();
        }
        records.MoveFirst();
        startHistory();
    } catch (const std::exception& e) {
        // The record set keeps the rows it had, so the window reads on as before.
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void ReadingSession::undoQuery()
{
    if (!m_records)
        return;
    m_flags.QueryActive = false;
    m_records->setRecordSource(kWholeBook);
    run([this] { m_records->Refresh(); });
    startHistory();
}

// ---------------------------------------------------------------------------------------------
// Jumps

void ReadingSession::jumpToScrollPage(int page)
{
    const PageJump jumping(m_flags);
    // Errors of the record set are ignored here: the jump goes on with its next step.
    auto jump = [this](int p) {
        try {
            m_records->FindFirst(commands::pageCriterion(p));
        } catch (const std::exception&) {
        }
    };
    if (m_records && !m_records->isWholeBook()) {
        emit notice({QStringLiteral("Please press the UnQuery button to return all the paragraphs back before using "
                                    "this tool."),
                     kBookTitle, NoticeIcon::Information});
    } else if (m_records) {
        jump(page);
        if (!m_flags.RecordFound) {
            std::optional<std::optional<qint64>> held;
            try {
                held = m_records->firstPageHeld(qint64(page) + 1, qint64(page) + 10);
            } catch (const std::exception&) {
            }
            widenJump(page, held, jump);
        }
    }
}

void ReadingSession::widenJump(int page, const std::optional<std::optional<qint64>>& held,
                               const std::function<void(int)>& find)
{
    // The row list tells which of the ten pages after it is the nearest with a section, and only
    // that one is searched for; where it cannot tell, each is searched for in turn.
    if (!held) {
        for (int k = 1; k <= 10 && !m_flags.RecordFound; ++k)
            find(page + k);
    } else if (*held) {
        find(int(**held));
    }
}

void ReadingSession::goToPage(int page)
{
    if (!m_records)
        return;
    const PageJump jumping(m_flags);
    run([&] {
        {
            const Busy busy(*this);
            m_records->FindFirst(commands::pageCriterion(page));
        }
        // The page asked for has no section: try the ten after it, without the busy pointer.
        if (!m_flags.RecordFound)
            widenJump(page, m_records->firstPageHeld(qint64(page) + 1, qint64(page) + 10),
                      [this](int p) { m_records->FindFirst(commands::pageCriterion(p)); });
    });
}

void ReadingSession::jumpToSection(const QString& roman)
{
    if (m_flags.ListsUpdating || !m_records)
        return;
    if (m_flags.QueryActive) {
        emit notice({QStringLiteral("You can't use this tool in a query. Press the UnQuery button if need be."),
                     kBookTitle, NoticeIcon::Exclamation});
        return;
    }
    const QString criterion = QStringLiteral("ROMAN = ") + quoteLiteral(roman.trimmed());
    run([&] { m_records->FindFirst(criterion); });
}

void ReadingSession::goToSection(qint64 id)
{
    if (!m_records)
        return;
    const QString criterion = bookmarks::jumpCriterion(id);
    run([&] { m_records->FindFirst(criterion); });
}

void ReadingSession::jumpToBookmark(const QString& bookMarkID)
{
    // The jump reports nothing itself: the record-movement handler shows the page or says that
    // nothing was found (as during a query that leaves the section out).
    const std::optional<qint64> id = bookmarks::jumpTarget(bookMarkID);
    if (id)
        goToSection(*id);
}

// ---------------------------------------------------------------------------------------------
// Searches

void ReadingSession::find(FindDirection direction, const QString& criterion)
{
    // The record-movement handler composes the page inside the search.
    switch (direction) {
    case FindDirection::Next: m_records->FindNext(criterion); break;
    case FindDirection::Previous: m_records->FindPrevious(criterion); break;
    case FindDirection::First: m_records->FindFirst(criterion); break;
    case FindDirection::Last: m_records->FindLast(criterion); break;
    }
}

FindResult ReadingSession::findInBody(FindDirection direction, const QString& findText)
{
    if (!m_records)
        return FindResult::Failed;
    RecordSet& records = *m_records;
    const QVariant saved = records.hasCurrent() ? records.Bookmark() : QVariant();
    const QString criterion = containsCriterion(QStringLiteral("body"), findText);
    bool noMatch = false;
    if (!run([&] {
            find(direction, criterion);
            noMatch = records.NoMatch();
        }))
        return FindResult::Failed;
    if (!noMatch)
        return FindResult::Found;
    // Back to where the reader was before the search; the page is composed from there again.
    if (saved.isValid())
        run([&] { records.setBookmark(saved); });
    emit notice({QStringLiteral("There were no more paragraphs found containing your search text."), kAppTitle,
                 NoticeIcon::Information});
    return FindResult::NoMatch;
}

FindResult ReadingSession::findInNotes(FindDirection direction, const QString& text)
{
    if (!m_records)
        return FindResult::Failed;
    RecordSet& records = *m_records;
    try {
        const QVariant saved = records.Bookmark();
        // As typed: a blank at either end is part of what is looked for.
        find(direction, containsCriterion(QStringLiteral("note"), text));
        if (!records.NoMatch())
            return FindResult::Found;
        emit notice({QStringLiteral("No more notes contain the text: ") + QStringLiteral("\n\n") + text, kBookTitle,
                     NoticeIcon::Information});
        records.setBookmark(saved);
        return FindResult::NoMatch;
    } catch (const std::exception&) {
        return FindResult::Failed;
    }
}

// ---------------------------------------------------------------------------------------------
// The headers index

HeadersList ReadingSession::walkHeaders()
{
    HeadersList list;
    if (!m_records)
        return list;
    RecordSet& records = *m_records;
    int count = 0;
    bool limitReached = false;
    try {
        m_flags.RecordWalkActive = true;
        const QVariant saved = records.hasCurrent() ? records.Bookmark() : QVariant();
        m_flags.ListsUpdating = true;
        if (m_flags.QueryActive)
            records.MoveFirst();
        if (!records.isEOF()) {
            // The lines need only the opening of each body: those are read together, for the rows
            // the walk will pass, and a row they leave out is read whole as the walk passes it.
            const std::vector<RecordSet::Opening> openings =
                records.openings(records.position(), search::kHeaderLimit, search::kHeaderChars);
            size_t next = 0;
            do {
                const qint64 rowid = records.currentRowId();
                while (next < openings.size() && openings[next].rowid < rowid)
                    ++next;
                if (next < openings.size() && openings[next].rowid == rowid && openings[next].body) {
                    const RecordSet::Opening& row = openings[next];
                    list.lines << search::headerLine(row.page, *row.body);
                    list.ids << search::headerId(row.id);
                } else {
                    list.lines << search::headerLine(records.field(QStringLiteral("page")),
                                                     records.field(QStringLiteral("body")));
                    list.ids << search::headerId(records.field(QStringLiteral("ID")));
                }
                records.MoveNext();
                ++count;
                if (count > search::kHeaderLimit - 1) {
                    limitReached = true;
                    break;
                }
            } while (!records.isEOF());
            records.MoveFirst();
        }
        if (saved.isValid())
            records.setBookmark(saved);
        m_flags.ListsUpdating = false;
        list.title = search::headersTitle(count, limitReached, m_flags.QueryActive);
        m_flags.RecordWalkActive = false;
    } catch (const std::exception&) {
        // Whatever the walk left behind, the reader gets the whole book back from its start; the
        // lines listed so far stay.
        m_flags.RecordWalkActive = false;
        m_flags.ListsUpdating = false;
        m_flags.QueryActive = false;
        records.setRecordSource(kWholeBook);
        run([&] { records.Refresh(); });
        startHistory();
        list.failed = true;
    }
    return list;
}

// ---------------------------------------------------------------------------------------------
// Back and Forward

void ReadingSession::noteTopSection()
{
    const qint64 top = m_records->currentRowId();
    if (top == m_shownTop)
        return;
    const qint64 left = m_shownTop;
    m_shownTop = top;
    if (left < 0 || m_revisiting)
        return;
    m_history.record(QVariant(left), m_stepping ? ReadingHistory::Move::Step : ReadingHistory::Move::Jump);
    emit historyChanged();
}

void ReadingSession::startHistory()
{
    m_history.clear();
    m_shownTop = m_records && m_records->hasCurrent() ? m_records->currentRowId() : -1;
    emit historyChanged();
}

void ReadingSession::stepDataControl(DataStep step)
{
    if (!m_records || m_records->RecordCount() == 0)
        return;
    RecordSet& records = *m_records;
    switch (step) {
    case DataStep::First: run([&] { records.MoveFirst(); }); break;
    case DataStep::Last: run([&] { records.MoveLast(); }); break;
    case DataStep::Next:
    case DataStep::Previous: {
        const bool next = step == DataStep::Next;
        if (!records.hasCurrent() || (next ? records.position() >= records.RecordCount() - 1 : records.position() <= 0))
            return;
        m_stepping = true;
        const auto done = qScopeGuard([this] { m_stepping = false; });
        run([&] { next ? records.MoveNext() : records.MovePrevious(); });
        break;
    }
    }
}

void ReadingSession::revisit(const QVariant& target)
{
    m_revisiting = true;
    const bool moved = run([&] { m_records->setBookmark(target); });
    m_revisiting = false;
    // The section is no longer in the record set (the file changed under it): what remains of the
    // history cannot be trusted either.
    if (!moved)
        startHistory();
    else
        m_shownTop = m_records->currentRowId();
    emit historyChanged();
}

void ReadingSession::goBack()
{
    if (!m_records || !m_records->hasCurrent())
        return;
    if (const std::optional<QVariant> target = m_history.back(QVariant(m_records->currentRowId())))
        revisit(*target);
}

void ReadingSession::goForward()
{
    if (!m_records || !m_records->hasCurrent())
        return;
    if (const std::optional<QVariant> target = m_history.forward(QVariant(m_records->currentRowId())))
        revisit(*target);
}

}  // namespace core
