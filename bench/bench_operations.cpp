// The reader's operations, each through the program's own code path (the window's controls, its
// reading session's record set, record-movement handler and page composition, the tool's own
// window), on the book given with --book=PATH, headless or on a display; and the floors they are
// held against, measured in the same run. bench.sh runs them all in one process with their
// repetitions interleaved at random, so that a floor and the operations held against it meet the
// same moments of a shared machine.
//
// Every click is timed until the window has painted what it changed: the events are processed
// until the page text (or the list of the window the click opens) has been painted and flushed,
// which is what the reader waits for. Such a click is held against the paint floor: a bare
// QPlainTextEdit of the same size and font, given the same page texts in the same order, and
// painted the same way.
//
//   bench_operations --book=korvin.mdb [Google Benchmark options]

#include "bench_support.h"

#include "core/record_set.h"
#include "core/criteria.h"
#include "core/reader_settings.h"
#include "core/reading/reading_session.h"
#include "core/settings.h"
#include "gui/feast/frmFeast.h"
#include "gui/platform/accessibility.h"
#include "gui/platform/common_dialog.h"
#include "gui/platform/data_control.h"
#include "gui/platform/text_box.h"
#include "gui/platform/window_fonts.h"
#include "gui/reading/main_window.h"
#include "gui/search/frmAllNotes.h"
#include "gui/search/frmHeaders.h"
#include "gui/search/frmNoteSearch.h"
#include "gui/search/frmQuery.h"
#include "core/search/query_text.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStringListModel>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The word that only the last section holds, and one that no section holds.
const QString kRareWord = QStringLiteral("zephyrine");
const QString kAbsentWord = QStringLiteral("quillowbrand");
// A printed page on which no section begins, nor on any of the ten after it.
constexpr int kEmptyPage = 221;
// A page on which a section begins, the jump's goal.
constexpr int kJumpPage = 300;
// The page moves run through this many pages from the first before they start again, and the
// paint floor shows the same pages in the same order.
constexpr int kMovePages = 1000;

bench::BookFolder* g_folder = nullptr;
bench::QuietServices* g_services = nullptr;

using bench::openMainWindow;

bool opened(benchmark::State& state, const std::unique_ptr<frmMain>& w)
{
    if (w)
        return true;
    state.SkipWithError("the main window did not open on the book, or did not paint");
    return false;
}

void settle()
{
    QCoreApplication::processEvents();
}

// Waits for the paint of a click inside the timed part; a click that paints nothing is an error
// of the benchmark, never a quick result.
bool paintedAfter(benchmark::State& state, const bench::PaintWatch& watch, int before)
{
    if (watch.waitSince(before))
        return true;
    state.SkipWithError("the window did not paint after the click");
    return false;
}

// Times an action (a click, a text given to a box) until the watched widgets have painted what
// it changed, which is what the reader waits for: every timed paint below goes through here.
template <typename Action>
bool paintAfter(benchmark::State& state, const bench::PaintWatch& watch, Action&& action)
{
    const int before = watch.count();
    action();
    return paintedAfter(state, watch, before);
}

// The page texts the program shows, in the editor's form, composed by a reading session of its
// own on the book, as the window's session composes them: kMovePages pages from the second row on
// (what the page moves show), and the first page and the page of the jump.
struct PageTexts {
    std::vector<QString> moves;
    QString first;
    QString jump;
    QString last;  // the page of the last section, where Forward goes back to
};

QString editorForm(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

const PageTexts& pageTexts(int sectionsPerPage)
{
    static QMap<int, PageTexts> cache;
    auto found = cache.find(sectionsPerPage);
    if (found != cache.end())
        return *found;
    PageTexts texts;
    const qint16 savedPerPage = core::readerSettings().display().ParagraphsPerPage;
    core::readerSettings().editDisplay(
        [&](core::DisplaySettings& d) { d.ParagraphsPerPage = qint16(sectionsPerPage); });
    {
        core::ReadingSession session;
        QString shown;
        QObject::connect(&session, &core::ReadingSession::pageComposed,
                         [&shown](const core::PageView& page) { shown = editorForm(page.text); });
        QString error;
        if (session.openBook(g_folder->bookPath(), &error) && session.openRecordSet(&error)) {
            core::RecordSet& records = session.records();
            texts.first = shown;
            const int count = std::min(kMovePages, records.RecordCount() - 1);
            for (int i = 0; i < count; ++i) {
                records.MoveNext();
                texts.moves.push_back(shown);
            }
            session.jumpToScrollPage(kJumpPage);
            texts.jump = shown;
            records.MoveLast();
            texts.last = shown;
        }
    }
    core::readerSettings().editDisplay([&](core::DisplaySettings& d) { d.ParagraphsPerPage = savedPerPage; });
    return *cache.insert(sectionsPerPage, texts);
}

// ---- floors ----------------------------------------------------------------------------------

// One scan of tblMain with SQLite's own LIKE, on a plain connection without the book's functions:
// the least a search over the whole book can cost. Each search is held against the scan that
// looks for the same words in the same field and returns what the search keeps: a search that
// moves to a row needs its rowid, one that becomes the record set (the query, the Feast search)
// the rowid, ID and page of every row it finds, as the record set reads them.
void BM_Floor_Scan(benchmark::State& state, const char* sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(g_folder->bookPath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        state.SkipWithError("cannot open the book");
        sqlite3_close_v2(db);
        return;
    }
    int matches = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        matches = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++matches;
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(matches);
    }
    sqlite3_close_v2(db);
    state.SetLabel(std::string("matches=") + std::to_string(matches));
}
BENCHMARK_CAPTURE(BM_Floor_Scan, zephyrine, "SELECT rowid FROM tblMain WHERE body LIKE '%zephyrine%'")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor_Scan, absent, "SELECT rowid FROM tblMain WHERE body LIKE '%quillowbrand%'")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor_Scan, note, "SELECT rowid FROM tblMain WHERE note LIKE '%zephyrine%'")
    ->Unit(benchmark::kMillisecond);
// The seven texts of the query with its joins; AND binds closer than OR here as in the query.
BENCHMARK_CAPTURE(BM_Floor_Scan, query,
                  "SELECT rowid, ID, page FROM tblMain WHERE body LIKE '%mercy%' AND body LIKE '%justice%' "
                  "OR body LIKE '%garden%' AND body LIKE '%night%' OR body LIKE '%truth%' AND body LIKE '%morning%' "
                  "OR body LIKE '%zephyrine%' ORDER BY rowid")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor_Scan, love, "SELECT rowid, ID, page FROM tblMain WHERE body LIKE '%love%' ORDER BY rowid")
    ->Unit(benchmark::kMillisecond);

// The row walk: SQLite stepping through tblMain in rowid order, reading the field a search
// reads from every row (and, for the query, the rowid, ID and page the record set keeps), with no
// matching at all, through a statement prepared once as the program keeps its own: the least a
// search that looks at every row can cost. The LIKE scans above stay as references.
void BM_Floor_Walk(benchmark::State& state, const char* sql)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(g_folder->bookPath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
            != SQLITE_OK
        || sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the book");
        sqlite3_close_v2(db);
        return;
    }
    const int columns = sqlite3_column_count(st);
    int rows = 0;
    for (auto _ : state) {
        rows = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c + 1 < columns; ++c)
                benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
            benchmark::DoNotOptimize(sqlite3_column_text(st, columns - 1));
            benchmark::DoNotOptimize(sqlite3_column_bytes(st, columns - 1));
            ++rows;
        }
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    state.SetLabel(std::string("rows=") + std::to_string(rows));
}
BENCHMARK_CAPTURE(BM_Floor_Walk, body, "SELECT body FROM tblMain ORDER BY rowid")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor_Walk, note, "SELECT note FROM tblMain ORDER BY rowid")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor_Walk, query, "SELECT rowid, ID, page, body FROM tblMain ORDER BY rowid")
    ->Unit(benchmark::kMillisecond);

// An empty window shown and painted: the least a window on the screen can cost.
void BM_Floor_EmptyWindow(benchmark::State& state)
{
    for (auto _ : state) {
        auto* window = new QWidget;
        const bench::PaintWatch painted(window);
        window->resize(640, 480);
        window->show();
        if (!paintedAfter(state, painted, 0)) {
            delete window;
            break;
        }
        state.PauseTiming();
        delete window;
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Floor_EmptyWindow)->Unit(benchmark::kMillisecond);

// The bare text box of the paint floor: a QPlainTextEdit alone in its window, of the size and
// font of the page text box of the main window, and, like it, with its vertical scroll bar
// always shown, so that the text is laid out to the same width.
std::unique_ptr<QPlainTextEdit> bareTextBox(int sectionsPerPage)
{
    QSize size;
    QFont font;
    {
        auto w = openMainWindow(sectionsPerPage);
        if (!w)
            return nullptr;
        size = w->txtMain->size();
        font = w->txtMain->font();
    }
    settle();
    auto box = std::make_unique<QPlainTextEdit>();
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setFont(font);
    box->resize(size);
    return box;
}

// The paint floor of the page moves: the bare text box given, one after the other, the texts
// the moves show, each painted before the next.
void BM_Floor_Paint(benchmark::State& state)
{
    const int sectionsPerPage = int(state.range(0));
    const PageTexts& texts = pageTexts(sectionsPerPage);
    auto box = bareTextBox(sectionsPerPage);
    if (!box || texts.moves.empty()) {
        state.SkipWithError("no page texts");
        return;
    }
    const bench::PaintWatch painted(box->viewport());
    box->setPlainText(texts.first);
    box->show();
    if (!painted.waitSince(0)) {
        state.SkipWithError("the text box did not paint");
        return;
    }
    size_t next = 0;
    for (auto _ : state) {
        if (!paintAfter(state, painted, [&] { box->setPlainText(texts.moves[next]); }))
            break;
        next = next + 1 < texts.moves.size() ? next + 1 : 0;
    }
}
BENCHMARK(BM_Floor_Paint)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

// The paint floor of the jump: the first page shown (not timed), then the page of the jump.
void BM_Floor_PaintJump(benchmark::State& state)
{
    const PageTexts& texts = pageTexts(4);
    auto box = bareTextBox(4);
    if (!box) {
        state.SkipWithError("no text box");
        return;
    }
    const bench::PaintWatch painted(box->viewport());
    box->show();
    for (auto _ : state) {
        state.PauseTiming();
        box->setPlainText(texts.first);
        const bool shown = painted.waitSince(painted.count());
        state.ResumeTiming();
        if (!shown || !paintAfter(state, painted, [&] { box->setPlainText(texts.jump); }))
            break;
    }
}
BENCHMARK(BM_Floor_PaintJump)->Unit(benchmark::kMillisecond);

// The floor of the widening jump, which paints no new page: a bare scroll bar of the size and
// range of the page scroll bar, set to page 1 (not timed), then to the same empty page, painted.
void BM_Floor_ScrollBar(benchmark::State& state)
{
    QSize size;
    int maximum = 0;
    {
        auto w = openMainWindow();
        if (!opened(state, w))
            return;
        size = w->hsbMain->size();
        maximum = w->hsbMain->maximum();
    }
    settle();
    QScrollBar bar(Qt::Horizontal);
    bar.setRange(1, maximum);
    bar.resize(size);
    const bench::PaintWatch painted(&bar);
    bar.show();
    for (auto _ : state) {
        state.PauseTiming();
        bar.setValue(1);
        const bool shown = painted.waitSince(painted.count());
        state.ResumeTiming();
        if (!shown || !paintAfter(state, painted, [&] { bar.setValue(kEmptyPage); }))
            break;
    }
}
BENCHMARK(BM_Floor_ScrollBar)->Unit(benchmark::kMillisecond);

// The paint floor of Back and Forward: the first page, then the page of the last section, each
// painted, as Back and Forward show them.
void BM_Floor_PaintBackForward(benchmark::State& state)
{
    const PageTexts& texts = pageTexts(4);
    auto box = bareTextBox(4);
    if (!box || texts.last.isEmpty()) {
        state.SkipWithError("no page texts");
        return;
    }
    const bench::PaintWatch painted(box->viewport());
    box->setPlainText(texts.last);
    box->show();
    if (!painted.waitSince(0)) {
        state.SkipWithError("the text box did not paint");
        return;
    }
    for (auto _ : state) {
        if (!paintAfter(state, painted, [&] { box->setPlainText(texts.first); }))
            break;
        if (!paintAfter(state, painted, [&] { box->setPlainText(texts.last); }))
            break;
    }
}
BENCHMARK(BM_Floor_PaintBackForward)->Unit(benchmark::kMillisecond);

// ---- opening -------------------------------------------------------------------------------

// The main window's load, the book opened and the first page composed, shown and painted.
void BM_OpenFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        auto w = openMainWindow(4, false);
        state.PauseTiming();
        if (!opened(state, w))
            break;
        w.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFirstPage)->Unit(benchmark::kMillisecond);

// The two parts of the opening that grow with the book: the book opened and checked whole
// (PRAGMA quick_check, the table and its fields), and the record set's row list read (the
// rowid, ID and page of every row).
void BM_OpenBookChecked(benchmark::State& state)
{
    for (auto _ : state) {
        QString error;
        auto db = core::BookDatabase::open(g_folder->bookPath(), &error);
        if (!db || !db->checkWhole(&error)) {
            state.SkipWithError("the book did not open");
            break;
        }
    }
}
BENCHMARK(BM_OpenBookChecked)->Unit(benchmark::kMillisecond);

// What follows the first paint: the check of the whole file and the rest of the row list, on a
// book opened and its first rows read as the start-up opens them (not timed).
void BM_OpenRest(benchmark::State& state)
{
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString error;
        auto db = core::BookDatabase::open(g_folder->bookPath(), &error);
        if (!db) {
            state.SkipWithError("the book did not open");
            break;
        }
        auto records = std::make_unique<core::RecordSet>(*db);
        records->setRecordSource(core::kWholeBook);
        records->Refresh();
        state.ResumeTiming();
        if (!db->checkWhole(&error)) {
            state.SkipWithError("the book failed its check");
            break;
        }
        records->completeRows();
        state.PauseTiming();
        rows = records->RecordCount();
        records.reset();
        db.reset();
        state.ResumeTiming();
    }
    state.SetLabel(std::string("rows=") + std::to_string(rows));
}
BENCHMARK(BM_OpenRest)->Unit(benchmark::kMillisecond);

void BM_OpenRowList(benchmark::State& state)
{
    QString error;
    auto db = core::BookDatabase::open(g_folder->bookPath(), &error);
    if (!db) {
        state.SkipWithError("the book did not open");
        return;
    }
    int rows = 0;
    for (auto _ : state) {
        core::RecordSet records(*db);
        records.setRecordSource(core::kWholeBook);
        records.Refresh();
        rows = records.RecordCount();
    }
    state.SetLabel(std::string("rows=") + std::to_string(rows));
}
BENCHMARK(BM_OpenRowList)->Unit(benchmark::kMillisecond);

// ---- moves -----------------------------------------------------------------------------------

// The data control's next button: the page moves on by one section, is composed afresh and
// painted. After kMovePages moves it starts again from the first page (not timed).
void BM_PageMove(benchmark::State& state)
{
    auto w = openMainWindow(int(state.range(0)));
    if (!opened(state, w))
        return;
    core::RecordSet& records = w->records();
    QToolButton* next = w->datMain->nextButton();
    const int last = std::min(kMovePages, records.RecordCount() - 1);
    const bench::PaintWatch painted(w->txtMain->viewport());
    for (auto _ : state) {
        if (records.position() >= last) {
            state.PauseTiming();
            records.MoveFirst();
            painted.waitSince(painted.count());
            state.ResumeTiming();
        }
        if (!paintAfter(state, painted, [&] { next->click(); }))
            break;
    }
    settle();
}
BENCHMARK(BM_PageMove)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

// The page scroll bar set to a page that begins no section, nor do the ten after it: the jump
// probes eleven pages and finds nothing, which is the most a jump can cost. The page stays; the
// scroll bar's own paint is what the reader sees.
void BM_PageJumpWidening(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    QScrollBar* bar = w->hsbMain;
    const qint64 before = w->records().currentRowId();
    const bench::PaintWatch painted(bar);
    g_services->messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(1);
        painted.waitSince(painted.count());
        state.ResumeTiming();
        if (!paintAfter(state, painted, [&] { bar->setValue(kEmptyPage); }))
            break;
    }
    if (w->records().currentRowId() != before || g_services->messages != 0)
        state.SkipWithError("the jump to an empty stretch moved the page or said something");
}
BENCHMARK(BM_PageJumpWidening)->Unit(benchmark::kMillisecond);

// A jump to a page that begins a section, from the first page (shown again, not timed).
void BM_PageJump(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    QScrollBar* bar = w->hsbMain;
    const bench::PaintWatch painted(w->txtMain->viewport());
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(1);
        painted.waitSince(painted.count());
        state.ResumeTiming();
        if (!paintAfter(state, painted, [&] { bar->setValue(kJumpPage); }))
            break;
    }
}
BENCHMARK(BM_PageJump)->Unit(benchmark::kMillisecond);

// ---- searches --------------------------------------------------------------------------------

// "&Next" of the find tool for a word that only the last section holds: from the first page the
// search runs through the whole book, composes the last page and paints it.
void BM_FindNextLastSection(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    core::RecordSet& records = w->records();
    w->optFind[1]->setChecked(true);  // Any Part
    w->txtFind->setText(kRareWord);
    const int last = records.RecordCount() - 1;
    const bench::PaintWatch painted(w->txtMain->viewport());
    for (auto _ : state) {
        state.PauseTiming();
        records.MoveFirst();
        w->txtMain->select(0, 0);
        painted.waitSince(painted.count());
        state.ResumeTiming();
        if (!paintAfter(state, painted, [&] { w->cmdFind[0]->click(); }))
            break;
        state.PauseTiming();
        const bool landed = records.position() == last;
        state.ResumeTiming();
        if (!landed) {
            state.SkipWithError("Find Next did not reach the last section");
            break;
        }
    }
}
BENCHMARK(BM_FindNextLastSection)->Unit(benchmark::kMillisecond);

// "&First" of the find tool for a word that no section holds: a whole scan, the two messages,
// and the page composed again where the reader was, and painted.
void BM_FindFirstAbsent(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    w->optFind[1]->setChecked(true);
    w->txtFind->setText(kAbsentWord);
    const qint64 before = w->records().currentRowId();
    const bench::PaintWatch painted(w->txtMain->viewport());
    for (auto _ : state) {
        if (!paintAfter(state, painted, [&] { w->cmdFind[2]->click(); }))
            break;
    }
    if (w->records().currentRowId() != before)
        state.SkipWithError("a failed Find First moved the page");
}
BENCHMARK(BM_FindFirstAbsent)->Unit(benchmark::kMillisecond);

// "&OK" of the query dialog with seven texts joined by AND and OR; the record set becomes the
// result, its count is told and its first page composed and painted.
void BM_QuerySevenTexts(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    const char* texts[7] = {"mercy", "justice", "garden", "night", "truth", "morning", "zephyrine"};
    int found = 0;
    const bench::PaintWatch painted(w->txtMain->viewport());
    for (auto _ : state) {
        state.PauseTiming();
        auto* dialog = new frmQuery(w.get(), w->session(), *w);
        for (int i = 0; i < 7; ++i)
            dialog->txtQuery[i]->setText(QString::fromLatin1(texts[i]));
        for (int k = 0; k < 6; ++k)
            dialog->cboAndOr[k]->setCurrentIndex(k % 2);  // AND, OR, AND, OR, AND, OR
        dialog->show();
        settle();
        state.ResumeTiming();
        const bool shown = paintAfter(state, painted, [&] { dialog->cmdQuery[0]->click(); });
        state.PauseTiming();
        found = w->records().RecordCount();
        const bool queryActive = w->session().flags().QueryActive;
        if (shown && !queryActive)
            state.SkipWithError("the query found nothing");
        if (!shown || !queryActive) {
            delete dialog;
            break;
        }
        w->cmdQuery[1]->click();  // "&UnQuery"
        delete dialog;
        settle();
        state.ResumeTiming();
    }
    state.SetLabel(std::string("found=") + std::to_string(found));
}
BENCHMARK(BM_QuerySevenTexts)->Unit(benchmark::kMillisecond);

// A window that a command opens, timed from the command until the window's list has painted;
// the window is closed, untimed, after each opening, and the label tells what it listed.
template <typename Window>
void timeOpening(benchmark::State& state, frmMain& w, const char* name, const char* list,
                 const std::function<void()>& open, const std::function<std::string(Window&)>& label)
{
    std::string listed;
    const bench::PaintWatch painted([list](const QWidget* widget) { return bench::isViewportOf(widget, list); });
    for (auto _ : state) {
        if (!paintAfter(state, painted, [&] { open(); }))
            break;
        state.PauseTiming();
        auto* window = qobject_cast<Window*>(w.openWindow(QString::fromLatin1(name)));
        if (!window) {
            const std::string why = std::string(name) + " did not open";
            state.SkipWithError(why.c_str());
            break;
        }
        listed = label(*window);
        delete window;
        settle();
        state.ResumeTiming();
    }
    state.SetLabel(listed);
}

// The headers index opened on the first page: a walk of up to 500 sections into its list, the
// window shown and its list painted.
void BM_HeadersIndex(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    timeOpening<frmHeaders>(state, *w, "frmHeaders", "lstAll", [&] { w->showHeadersIndex(); },
                            [](frmHeaders& window) { return "lines=" + std::to_string(window.lstAll->count()); });
}
BENCHMARK(BM_HeadersIndex)->Unit(benchmark::kMillisecond);

// "Find &First" of the note search for a text that only the last section's note holds.
void BM_NoteSearch(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    core::RecordSet& records = w->records();
    // The reader's note on the last section.
    records.MoveLast();
    const qint64 lastRow = records.currentRowId();
    records.replaceNote(lastRow, QStringLiteral("Read this again with the ") + kRareWord + QStringLiteral(" passage."),
                        records.storedNote(lastRow));
    records.MoveFirst();
    auto dialog = std::make_unique<frmNoteSearch>(w.get(), w->session(), *w);
    dialog->show();
    dialog->txtNoteSearch->setText(kRareWord);
    const bench::PaintWatch painted(w->txtMain->viewport());
    for (auto _ : state) {
        state.PauseTiming();
        records.MoveFirst();
        painted.waitSince(painted.count());
        state.ResumeTiming();
        if (!paintAfter(state, painted, [&] { dialog->cmdNoteSearch_Click(0); }))
            break;
        state.PauseTiming();
        const bool landed = records.currentRowId() == lastRow;
        state.ResumeTiming();
        if (!landed) {
            state.SkipWithError("the note search did not find the note");
            break;
        }
    }
    dialog.reset();
    records.replaceNote(lastRow, QString(), records.storedNote(lastRow));
}
BENCHMARK(BM_NoteSearch)->Unit(benchmark::kMillisecond);

// Step 4 of the Feast wizard: its own record set opened on the sections holding the theme.
void BM_FeastSearch(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    auto wizard = std::make_unique<frmFeast>(w.get(), w->session(), *w->cdlPrint);
    if (!wizard->datFeast()) {
        state.SkipWithError("the wizard could not open the book");
        return;
    }
    wizard->txtConcept->setText(QStringLiteral("love"));
    int found = 0;
    for (auto _ : state) {
        bool success = false;
        wizard->FindFeastWrittings(success);
        if (!success) {
            state.SkipWithError("the Feast search found nothing");
            break;
        }
        found = wizard->datFeast()->RecordCount();
    }
    state.SetLabel(std::string("found=") + std::to_string(found));
}
BENCHMARK(BM_FeastSearch)->Unit(benchmark::kMillisecond);

// ---- the searches alone -------------------------------------------------------------------
// The record-set part of each search above, with the page composition held back as a walk
// holds it: what is held against the scan floor. The clicks above add one page composition.

struct CompositionHeld {
    explicit CompositionHeld(frmMain& w) : flags(w.session().flags()) { flags.RecordWalkActive = true; }
    ~CompositionHeld() { flags.RecordWalkActive = false; }
    core::SessionFlags& flags;
};

void BM_SearchFindNext(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    core::RecordSet& records = w->records();
    const QString criterion = core::containsCriterion(QStringLiteral("body"), kRareWord);
    const int last = records.RecordCount() - 1;
    const CompositionHeld held(*w);
    for (auto _ : state) {
        state.PauseTiming();
        records.MoveFirst();
        state.ResumeTiming();
        records.FindNext(criterion);
    }
    if (records.position() != last)
        state.SkipWithError("FindNext did not reach the last section");
}
BENCHMARK(BM_SearchFindNext)->Unit(benchmark::kMillisecond);

void BM_SearchFindFirstAbsent(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    core::RecordSet& records = w->records();
    const QString criterion = core::containsCriterion(QStringLiteral("body"), kAbsentWord);
    const CompositionHeld held(*w);
    for (auto _ : state)
        records.FindFirst(criterion);
    if (!records.NoMatch())
        state.SkipWithError("FindFirst found the absent word");
}
BENCHMARK(BM_SearchFindFirstAbsent)->Unit(benchmark::kMillisecond);

// The LIKE engine on three pattern classes, each a whole Find First over the body that finds
// nothing: a plain word, the same word with a character list, and with a digit. A class that
// costs much more than the plain word on the same rows is a cliff.
void BM_SearchPattern(benchmark::State& state, const char* pattern)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    core::RecordSet& records = w->records();
    const QString criterion = core::containsCriterion(QStringLiteral("body"), QString::fromLatin1(pattern));
    const CompositionHeld held(*w);
    for (auto _ : state) {
        state.PauseTiming();
        records.MoveFirst();
        state.ResumeTiming();
        records.FindFirst(criterion);
    }
}
BENCHMARK_CAPTURE(BM_SearchPattern, plain, "quillowbrand")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchPattern, list, "[Qq]uillowbrand")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchPattern, digit, "quillowbrand#")->Unit(benchmark::kMillisecond);

void BM_SearchQuerySevenTexts(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    core::RecordSet& records = w->records();
    core::search::QueryTextArray texts = {QStringLiteral("mercy"), QStringLiteral("justice"), QStringLiteral("garden"),
                                    QStringLiteral("night"), QStringLiteral("truth"),   QStringLiteral("morning"),
                                    kRareWord};
    core::search::QueryJoinArray joins;
    for (size_t k = 0; k < joins.size(); ++k)
        joins[k] = k % 2 == 0 ? QStringLiteral("AND") : QStringLiteral("OR");
    const QString sql = core::search::MakeSQLString(texts, joins);
    int found = 0;
    const CompositionHeld held(*w);
    for (auto _ : state) {
        records.setRecordSource(sql);
        records.Refresh();
        state.PauseTiming();
        found = records.RecordCount();
        records.setRecordSource(core::kWholeBook);
        records.Refresh();
        state.ResumeTiming();
    }
    state.SetLabel(std::string("found=") + std::to_string(found));
}
BENCHMARK(BM_SearchQuerySevenTexts)->Unit(benchmark::kMillisecond);

void BM_SearchNote(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    core::RecordSet& records = w->records();
    records.MoveLast();
    const qint64 lastRow = records.currentRowId();
    records.replaceNote(lastRow, QStringLiteral("Read this again with the ") + kRareWord + QStringLiteral(" passage."),
                        records.storedNote(lastRow));
    const QString criterion = core::containsCriterion(QStringLiteral("note"), kRareWord);
    {
        const CompositionHeld held(*w);
        for (auto _ : state) {
            state.PauseTiming();
            records.MoveFirst();
            state.ResumeTiming();
            records.FindFirst(criterion);
        }
    }
    if (records.currentRowId() != lastRow)
        state.SkipWithError("the note search did not find the note");
    records.replaceNote(lastRow, QString(), records.storedNote(lastRow));
}
BENCHMARK(BM_SearchNote)->Unit(benchmark::kMillisecond);

// ---- texts of any size ------------------------------------------------------------------------

// The first section of the book made to hold a huge text, for the length of a benchmark: a 10 MB
// note or a 50 MB body, as one line or in lines of 80 characters. The book is given back as it
// was at the end.
class HugeFirstSection {
public:
    enum Kind { NoteOneLine, NoteInLines, BodyOneLine, BodyInLines };
    static const char* label(int kind)
    {
        static const char* const labels[] = {"note of 10 MB, one line", "note of 10 MB in lines",
                                             "body of 50 MB, one line", "body of 50 MB in lines"};
        return labels[kind];
    }

    explicit HugeFirstSection(int kind) : m_saved(g_folder->workDir() + QStringLiteral("/before-huge.mdb"))
    {
        QFile::remove(m_saved);
        if (!QFile::copy(g_folder->bookPath(), m_saved))
            return;
        const bool note = kind == NoteOneLine || kind == NoteInLines;
        const qsizetype size = note ? 10'000'000 : 50'000'000;
        const bool inLines = kind == NoteInLines || kind == BodyInLines;
        QByteArray text;
        text.reserve(size);
        while (text.size() < size) {
            if (inLines)
                text += QByteArray(78, 'w') + "\r\n";
            else
                text += "abcdefghij";
        }
        text.truncate(size);
        sqlite3* db = nullptr;
        const std::string sql = std::string("UPDATE tblMain SET ") + (note ? "note" : "body") +
                                " = ?1 WHERE rowid = (SELECT min(rowid) FROM tblMain)";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_open(QFile::encodeName(g_folder->bookPath()).constData(), &db) == SQLITE_OK &&
            sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_text(st, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK)
            m_ok = sqlite3_step(st) == SQLITE_DONE;
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    ~HugeFirstSection()
    {
        QFile::remove(g_folder->bookPath());
        QFile::rename(m_saved, g_folder->bookPath());
    }
    HugeFirstSection(const HugeFirstSection&) = delete;
    HugeFirstSection& operator=(const HugeFirstSection&) = delete;
    bool ok() const { return m_ok; }

private:
    QString m_saved;
    bool m_ok = false;
};

// The book opened on a first page that holds a huge text: the main window's load, the first page
// composed, shown and painted whole (the note pane laid out too).
void BM_OpenHugeFirstPage(benchmark::State& state)
{
    const HugeFirstSection huge(int(state.range(0)));
    if (!huge.ok()) {
        state.SkipWithError("the huge text could not be written into the book");
        return;
    }
    for (auto _ : state) {
        auto w = openMainWindow();
        if (!opened(state, w))
            break;
        w->grab();
        state.PauseTiming();
        w.reset();
        settle();
        state.ResumeTiming();
    }
    state.SetLabel(HugeFirstSection::label(int(state.range(0))));
}
BENCHMARK(BM_OpenHugeFirstPage)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The main window opened on that first page, or none (the benchmark skipped, saying why).
std::unique_ptr<frmMain> openOnHugeText(benchmark::State& state, const HugeFirstSection& huge)
{
    if (!huge.ok()) {
        state.SkipWithError("the huge text could not be written into the book");
        return nullptr;
    }
    auto w = openMainWindow();
    if (!opened(state, w))
        return nullptr;
    return w;
}

// On that page, what the reader does most: a key typed into the note pane (a pane showing part
// of a huge note takes none), the pointer crossing the pane, and the pane painted again.
void BM_HugeFirstPageKeystroke(benchmark::State& state)
{
    const HugeFirstSection huge(int(state.range(0)));
    auto w = openOnHugeText(state, huge);
    if (!w)
        return;
    platform::TextBox* note = w->txtNote;
    note->setFocus();
    QWidget* area = note->viewport();
    for (auto _ : state) {
        QTest::keyClick(note, Qt::Key_K);
        QTest::mouseMove(area, QPoint(10, 10));
        QTest::mouseMove(area, QPoint(area->width() / 2, area->height() / 2));
        note->grab();
    }
    // What was typed goes with the window, unwritten, and the book is given back as it was.
    state.SetLabel(HugeFirstSection::label(int(state.range(0))));
}
BENCHMARK(BM_HugeFirstPageKeystroke)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// From that page to the next section and back, each page composed and shown.
void BM_HugeFirstPageMove(benchmark::State& state)
{
    const HugeFirstSection huge(int(state.range(0)));
    auto w = openOnHugeText(state, huge);
    if (!w)
        return;
    for (auto _ : state) {
        w->datMain->nextButton()->click();
        w->datMain->previousButton()->click();
        w->grab();
    }
    state.SetLabel(HugeFirstSection::label(int(state.range(0))));
}
BENCHMARK(BM_HugeFirstPageMove)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// ---- settings ---------------------------------------------------------------------------------

void BM_LoadSaveSettings(benchmark::State& state)
{
    core::readerSettings().reset();
    for (auto _ : state) {
        core::LoadSettings();
        core::SaveSettings();
    }
}
BENCHMARK(BM_LoadSaveSettings)->Unit(benchmark::kMillisecond);

// ---- all notes, Back and Forward ---------------------------------------------------------------

// A reader's 1,000 notes (every section's on a book of fewer), spread evenly over the book and
// written into the copy in one transaction; they are cleared again by the destructor, so the other
// operations see the book as it was.
class ThousandNotes {
public:
    ThousandNotes()
    {
        if (sqlite3_open(QFile::encodeName(g_folder->bookPath()).constData(), &m_db) != SQLITE_OK)
            return;
        sqlite3_int64 count = 0;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, "SELECT count(*) FROM tblMain", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            count = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        const sqlite3_int64 every = count > 1000 ? count / 1000 : 1;
        // Every k-th rowid, the first 1,000 of them.
        const std::string spread =
            "BEGIN; UPDATE tblMain SET note = 'A thought of mine on this section,' || char(13) || char(10) || "
            "'and a second line to it.' WHERE rowid IN (SELECT rowid FROM tblMain WHERE (rowid % " +
            std::to_string(every) + ") = 0 ORDER BY rowid LIMIT 1000); COMMIT;";
        m_ok = sqlite3_exec(m_db, spread.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ThousandNotes()
    {
        if (m_db)
            sqlite3_exec(m_db, "UPDATE tblMain SET note = NULL WHERE note LIKE 'A thought of mine%'", nullptr, nullptr,
                         nullptr);
        sqlite3_close(m_db);
    }
    bool ok() const { return m_ok; }

private:
    sqlite3* m_db = nullptr;
    bool m_ok = false;
};

// "All &Notes..." from the first page: the window made, its list read with the pending note
// written, filled, shown and painted.
void BM_AllNotesOpen(benchmark::State& state)
{
    const ThousandNotes notes;
    if (!notes.ok()) {
        state.SkipWithError("the notes could not be written into the book");
        return;
    }
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    timeOpening<frmAllNotes>(
        state, *w, "frmAllNotes", "lstNotes", [&] { w->showAllNotes(); },
        [](frmAllNotes& window) { return "notes=" + std::to_string(window.lstNotes->topLevelItemCount()); });
}
BENCHMARK(BM_AllNotesOpen)->Unit(benchmark::kMillisecond);

// "&Back" from the last section to the first page, then "&Forward" to the last section again,
// each painted: two page compositions through the record set and two paints.
void BM_BackForward(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    w->runRecordOperation([&] { w->records().MoveLast(); });
    if (!w->mnuBack->isEnabled()) {
        state.SkipWithError("the move to the last section was not recorded");
        return;
    }
    const bench::PaintWatch painted(w->txtMain->viewport());
    painted.waitSince(painted.count());
    for (auto _ : state) {
        if (!paintAfter(state, painted, [&] { w->mnuBack->trigger(); }))
            break;
        if (!paintAfter(state, painted, [&] { w->mnuForward->trigger(); }))
            break;
    }
    if (!w->mnuBack->isEnabled() || w->mnuForward->isEnabled())
        state.SkipWithError("Back and Forward did not come back to the last section");
}
BENCHMARK(BM_BackForward)->Unit(benchmark::kMillisecond);

// The scan floor of the all-notes list: one scan of tblMain on a plain connection for the notes that
// hold more than blanks, returning what the list keeps of each (rowid, ID, number, page, note).
void BM_Floor_ScanNotes(benchmark::State& state)
{
    const ThousandNotes notes;
    sqlite3* db = nullptr;
    if (!notes.ok()
        || sqlite3_open_v2(QFile::encodeName(g_folder->bookPath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
               != SQLITE_OK) {
        state.SkipWithError("cannot open the book with its notes");
        sqlite3_close_v2(db);
        return;
    }
    int matches = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT rowid, ID, roman, page, note FROM tblMain WHERE note IS NOT NULL AND "
                           "trim(CAST(note AS TEXT), ' ' || char(9) || char(10) || char(13)) <> '' ORDER BY rowid",
                           -1, &st, nullptr);
        matches = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 4));
            ++matches;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    state.SetLabel(std::string("notes=") + std::to_string(matches));
}
BENCHMARK(BM_Floor_ScanNotes)->Unit(benchmark::kMillisecond);

// The list-window floor of the headers index and of the all-notes window, the cheapest plain Qt
// way: a window of that window's size, where the program places it, holding a QListView over a
// QStringListModel at the place and of the size of its list (one line of one font each, the
// list's font), filled from one plain scan of the same rows giving the same lines (the opening of
// each section's text with its page; the first line of each note with its section and page),
// made, shown and painted each time, and destroyed (not timed), as those windows are.
struct ListWindowShape {
    QPoint place;
    QSize size;
    QRect list;
    QFont font;
    int lines = 0;
};

// The shape of the program's window (made once by its command, not timed) and its line count.
template <typename Window>
ListWindowShape shapeOf(frmMain& w, const char* name, const std::function<void()>& open,
                        const std::function<int(Window&)>& lines, const std::function<QWidget*(Window&)>& list)
{
    ListWindowShape shape;
    open();
    auto* window = qobject_cast<Window*>(w.openWindow(QString::fromLatin1(name)));
    if (!window)
        return shape;
    settle();
    QWidget* box = list(*window);
    shape.place = window->pos();
    shape.size = window->size();
    shape.list = QRect(box->mapTo(window, QPoint(0, 0)), box->size());
    shape.font = box->font();
    shape.lines = lines(*window);
    delete window;
    settle();
    return shape;
}

// A text column as UTF-8 bytes, none for NULL.
std::string_view textColumn(sqlite3_stmt* st, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
    return text ? std::string_view(text, size_t(sqlite3_column_bytes(st, column))) : std::string_view();
}

// The first `chars` characters of a text after its leading blanks, only those made into a text.
QString opening(std::string_view text, int chars)
{
    const size_t lead = std::min(text.find_first_not_of(' '), text.size());
    text.remove_prefix(lead);
    return QString::fromUtf8(text.data(), qsizetype(std::min(text.size(), size_t(4 * chars)))).left(chars);
}

// The first line of a text, only that made into a text.
QString firstLine(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(std::min(text.find_first_of("\r\n"), text.size()))).trimmed();
}

void timeListWindow(benchmark::State& state, const ListWindowShape& shape, const char* sql,
                    const std::function<QString(sqlite3_stmt*)>& line)
{
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (shape.lines == 0
        || sqlite3_open_v2(QFile::encodeName(g_folder->bookPath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
               != SQLITE_OK
        || sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
        state.SkipWithError("no window shape, or the book cannot be read");
        sqlite3_close_v2(db);
        return;
    }
    sqlite3_bind_int(st, 1, shape.lines);
    const bench::PaintWatch painted([](const QWidget* widget) { return bench::isViewportOf(widget, "floorList"); });
    int listed = 0;
    for (auto _ : state) {
        QWidget* window = nullptr;
        const bool shown = paintAfter(state, painted, [&] {
            window = new QWidget;
            window->setGeometry(QRect(shape.place, shape.size));
            auto* list = new QListView(window);
            list->setObjectName(QStringLiteral("floorList"));
            list->setGeometry(shape.list);
            list->setFont(shape.font);
            list->setUniformItemSizes(true);
            QStringList lines;
            while (sqlite3_step(st) == SQLITE_ROW)
                lines.append(line(st));
            sqlite3_reset(st);
            auto* model = new QStringListModel(lines, list);
            list->setModel(model);
            list->setCurrentIndex(model->index(0));
            listed = model->rowCount();
            window->show();
        });
        state.PauseTiming();
        delete window;
        settle();
        state.ResumeTiming();
        if (!shown)
            break;
    }
    sqlite3_finalize(st);
    sqlite3_close_v2(db);
    state.SetLabel("lines=" + std::to_string(listed));
}

void BM_Floor_ListWindowHeaders(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    const ListWindowShape shape = shapeOf<frmHeaders>(
        *w, "frmHeaders", [&] { w->showHeadersIndex(); }, [](frmHeaders& window) { return window.lstAll->count(); },
        [](frmHeaders& window) -> QWidget* { return window.lstAll; });
    w.reset();
    settle();
    // " Page: ", the page, two blanks, the first 70 characters of the text, "...".
    timeListWindow(state, shape, "SELECT page, body FROM tblMain ORDER BY rowid LIMIT ?1", [](sqlite3_stmt* st) {
        const std::string_view page = textColumn(st, 0);
        return QStringLiteral(" Page: ") + QString::fromUtf8(page.data(), qsizetype(page.size()))
               + QStringLiteral("  ") + opening(textColumn(st, 1), 70) + QStringLiteral("...");
    });
}
BENCHMARK(BM_Floor_ListWindowHeaders)->Unit(benchmark::kMillisecond);

void BM_Floor_ListWindowNotes(benchmark::State& state)
{
    const ThousandNotes notes;
    if (!notes.ok()) {
        state.SkipWithError("the notes could not be written into the book");
        return;
    }
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    const ListWindowShape shape = shapeOf<frmAllNotes>(
        *w, "frmAllNotes", [&] { w->showAllNotes(); },
        [](frmAllNotes& window) { return window.lstNotes->topLevelItemCount(); },
        [](frmAllNotes& window) -> QWidget* { return window.lstNotes; });
    w.reset();
    settle();
    // The section, its page and the note's first line.
    timeListWindow(state, shape,
                   "SELECT ifnull(roman, '-'), page, note FROM tblMain WHERE note IS NOT NULL AND "
                   "trim(CAST(note AS TEXT), ' ' || char(9) || char(10) || char(13)) <> '' ORDER BY rowid LIMIT ?1",
                   [](sqlite3_stmt* st) {
                       const std::string_view section = textColumn(st, 0);
                       const std::string_view page = textColumn(st, 1);
                       return QString::fromUtf8(section.data(), qsizetype(section.size())).trimmed()
                              + QLatin1Char(' ') + QString::fromUtf8(page.data(), qsizetype(page.size()))
                              + QLatin1Char(' ') + firstLine(textColumn(st, 2));
                   });
}
BENCHMARK(BM_Floor_ListWindowNotes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Headless unless bench.sh asks for a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes on what it cannot do would bury the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    const QString book = bench::takeBookArgument(argc, argv);
    if (book.isEmpty()) {
        std::fprintf(stderr, "usage: bench_operations --book=PATH [benchmark options]\n");
        return 2;
    }
    bench::BookFolder folder;
    QString error;
    if (!folder.prepare(book, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    g_folder = &folder;

    // As the program starts: on the accessibility bus whenever there is one.
    platform::registerOnAccessibilityBus();
    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Velathra"));
    application.setQuitOnLastWindowClosed(false);
    // As the program itself starts: the window designs are measured for this dialog font.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    application.setFont(font);
    // and its windows, and the floors beside them, are drawn in its own style.
    platform::useProgramStyle(application);
    bench::QuietServices services;
    g_services = &services;
    frmMain::setEndProgramHook([] {});

    // Whether this process is on an accessibility bus, for the table: Qt's bridge connects once
    // the events run, so with a session bus they run until it has, or for a few seconds when
    // that bus has no accessibility bus to give.
    if (qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS")) {
        const QDeadlineTimer deadline(3000);
        while (!QAccessible::isActive() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    benchmark::AddCustomContext("accessibility_bus", QAccessible::isActive() ? "registered" : "none");

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
