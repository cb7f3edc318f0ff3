/*
 * Opens a book and its record set and turns the moves of the current row into composed pages.
 * openBook must succeed before openRecordSet, which hooks afterMove into the record set; from then
 * on a reported move ends in afterMove, which deals with failed searches and empty results before
 * it calls composePage. RecordWalkActive, shared with the record set through setWalkFlag, keeps
 * the composing walk from starting another page.
 */
#include "core/reading_session.h"

#include "core/book_database.h"
#include "core/globals.h"
#include "core/note_binding.h"
#include "reading/page_view.h"

namespace app {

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

ReadingSession::ReadingSession(QObject* parent) : QObject(parent), m_notes(new NoteBinding(*this))
{
    connect(m_notes, &NoteBinding::notice, this, &ReadingSession::notice);
}

// The members go after this body in reverse order of declaration, so the record set is destroyed
// before the database it was built on.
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

bool ReadingSession::openRecordSet(QString* error)
{
    if (!m_database)
        return false;
    m_records = std::make_unique<RecordSet>(*m_database);
    m_records->setWalkFlag(&m_flags.RecordWalkActive);
    // Both handlers must be in place before Refresh below: nothing here composes the first page,
    // it comes from afterMove.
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
        // A probe of a page jump leaves the shown page alone and answers through RecordFound;
        // outside a jump the reader is told and the page is still composed below.
        if (m_flags.PageJumpActive) {
            m_flags.RecordFound = false;
            return;
        }
        emit notice({QStringLiteral("No more text found with your attributes."), kBookTitle, NoticeIcon::Information});
    }
    if (records.isEOF() && records.isBOF()) {
        emit notice({QStringLiteral("There were no paragraphs with the text you chose. Try other text, or less text."),
                     kBookTitle, NoticeIcon::Information});
        // Refresh runs this handler again for the whole book, and that inner call composes the
        // page; going on after it would compose it twice.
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
    emit pageWillChange();
    PageView view;
    // Every move of the walk runs this handler again, which composes nothing while the flag is set;
    // it is cleared only once the walk is back on the first section.
    m_flags.RecordWalkActive = true;
    try {
        const reading::ComposedPage page =
            reading::composePage(*m_records, globals().CurrentSettings.ParagraphsPerPage);
        view.text = reading::displayedPageText(page.text);
        const QVariant roman = m_records->hasCurrent() ? m_records->field(QStringLiteral("roman")) : QVariant();
        view.caption = reading::composeCaption(roman, page.firstPage, page.lastPage, m_flags.QueryActive);
    } catch (...) {
        m_flags.RecordWalkActive = false;
        throw;
    }
    m_flags.RecordWalkActive = false;
    // The walk flag is already clear, so a receiver that moves the record set gets a page for its
    // move; the busy pointer goes off only after this signal.
    emit pageComposed(view);
}

}  // namespace app
