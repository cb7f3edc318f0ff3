// The reader's operations, each through the program's own code path (the record set, the
// record-movement handler, the page composition, the tool's own window), on the book given with
// --book=PATH, headless; and the floors they are held against, measured in the same run.
//
//   bench_operations --book=korvin.mdb [Google Benchmark options]

#include "bench_support.h"

#include "core/criteria.h"
#include "core/globals.h"
#include "core/settings.h"
#include "feast/frmFeast.h"
#include "platform/common_dialog.h"
#include "platform/data_control.h"
#include "platform/text_box.h"
#include "reading/main_window.h"
#include "search/frmHeaders.h"
#include "search/frmNoteSearch.h"
#include "search/frmQuery.h"
#include "search/query_text.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFont>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// The word that only the last section holds, and one that no section holds.
const QString kRareWord = QStringLiteral("zephyrine");
const QString kAbsentWord = QStringLiteral("quillowbrand");
// A printed page on which no section begins, nor on any of the ten after it.
constexpr int kEmptyPage = 221;

bench::BookFolder* g_folder = nullptr;
bench::QuietServices* g_services = nullptr;

// The main window as the tests make it: the program-wide variables afresh, the settings loaded,
// the window loaded and shown, the record set open on the first page.
std::unique_ptr<frmMain> openMainWindow(int sectionsPerPage = 4)
{
    app::resetGlobals();
    app::InitGlobals();
    app::LoadSettings();
    app::globals().CurrentSettings.ParagraphsPerPage = qint16(sectionsPerPage);
    auto w = std::make_unique<frmMain>();
    if (!w->Form_Load())
        return nullptr;
    w->show();
    if (!w->openRecordSet())
        return nullptr;
    QCoreApplication::processEvents();
    return w;
}

bool opened(benchmark::State& state, const std::unique_ptr<frmMain>& w)
{
    if (w)
        return true;
    state.SkipWithError("the main window did not open on the book");
    return false;
}

void settle()
{
    QCoreApplication::processEvents();
}

// ---- floors ----------------------------------------------------------------------------------

// One scan of tblMain with SQLite's own LIKE, on a plain connection without the book's functions:
// the least any search over the whole book can cost.
void BM_Floor_Scan(benchmark::State& state)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(g_folder->bookPath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        state.SkipWithError("cannot open the book");
        sqlite3_close_v2(db);
        return;
    }
    const QByteArray sql = "SELECT rowid FROM tblMain WHERE body LIKE '%" + kRareWord.toUtf8() + "%'";
    int matches = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        matches = 0;
        while (sqlite3_step(st) == SQLITE_ROW)
            ++matches;
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(matches);
    }
    sqlite3_close_v2(db);
    state.SetLabel(std::string("matches=") + std::to_string(matches));
}
BENCHMARK(BM_Floor_Scan)->Unit(benchmark::kMillisecond);

// An empty window shown and its events processed: the least a window on the screen can cost.
void BM_Floor_EmptyWindow(benchmark::State& state)
{
    for (auto _ : state) {
        auto* window = new QWidget;
        window->resize(640, 480);
        window->show();
        QCoreApplication::processEvents();
        state.PauseTiming();
        delete window;
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Floor_EmptyWindow)->Unit(benchmark::kMillisecond);

// ---- opening -------------------------------------------------------------------------------

// The main window's load, the book opened and the first page composed and shown.
void BM_OpenFirstPage(benchmark::State& state)
{
    for (auto _ : state) {
        auto w = openMainWindow();
        state.PauseTiming();
        if (!opened(state, w))
            break;
        w.reset();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenFirstPage)->Unit(benchmark::kMillisecond);

// ---- moves -----------------------------------------------------------------------------------

// The data control's next button: the page moves on by one section and is composed afresh.
void BM_PageMove(benchmark::State& state)
{
    auto w = openMainWindow(int(state.range(0)));
    if (!opened(state, w))
        return;
    app::RecordSet& records = w->records();
    QToolButton* next = w->datMain->nextButton();
    const int last = records.RecordCount() - 1;
    for (auto _ : state) {
        if (records.position() >= last) {
            state.PauseTiming();
            records.MoveFirst();
            state.ResumeTiming();
        }
        next->click();
    }
    settle();
}
BENCHMARK(BM_PageMove)->Arg(4)->Arg(10)->Unit(benchmark::kMillisecond);

// The page scroll bar set to a page that begins no section, nor do the ten after it: the jump
// probes eleven pages and finds nothing, which is the most a jump can cost.
void BM_PageJumpWidening(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    QScrollBar* bar = w->hsbMain;
    const qint64 before = w->records().currentRowId();
    g_services->messages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(1);
        state.ResumeTiming();
        bar->setValue(kEmptyPage);
    }
    if (w->records().currentRowId() != before || g_services->messages != 0)
        state.SkipWithError("the jump to an empty stretch moved the page or said something");
}
BENCHMARK(BM_PageJumpWidening)->Unit(benchmark::kMillisecond);

// A jump to a page that begins a section, for comparison with the widening.
void BM_PageJump(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    QScrollBar* bar = w->hsbMain;
    for (auto _ : state) {
        state.PauseTiming();
        bar->setValue(1);
        state.ResumeTiming();
        bar->setValue(300);
    }
}
BENCHMARK(BM_PageJump)->Unit(benchmark::kMillisecond);

// ---- searches --------------------------------------------------------------------------------

// "&Next" of the find tool for a word that only the last section holds: from the first page the
// search runs through the whole book and composes the last page.
void BM_FindNextLastSection(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    app::RecordSet& records = w->records();
    w->optFind[1]->setChecked(true);  // Any Part
    w->txtFind->setText(kRareWord);
    const int last = records.RecordCount() - 1;
    for (auto _ : state) {
        state.PauseTiming();
        records.MoveFirst();
        w->txtMain->select(0, 0);
        state.ResumeTiming();
        w->cmdFind[0]->click();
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
// and the page composed again where the reader was.
void BM_FindFirstAbsent(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    w->optFind[1]->setChecked(true);
    w->txtFind->setText(kAbsentWord);
    const qint64 before = w->records().currentRowId();
    for (auto _ : state)
        w->cmdFind[2]->click();
    if (w->records().currentRowId() != before)
        state.SkipWithError("a failed Find First moved the page");
}
BENCHMARK(BM_FindFirstAbsent)->Unit(benchmark::kMillisecond);

// "&OK" of the query dialog with seven texts joined by AND and OR; the record set becomes the
// result, its count is told and its first page composed.
void BM_QuerySevenTexts(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    const char* texts[7] = {"mercy", "justice", "garden", "night", "truth", "morning", "zephyrine"};
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* dialog = new frmQuery(w.get(), w->session(), *w);
        for (int i = 0; i < 7; ++i)
            dialog->txtQuery[i]->setText(QString::fromLatin1(texts[i]));
        for (int k = 0; k < 6; ++k)
            dialog->cboAndOr[k]->setCurrentIndex(k % 2);  // AND, OR, AND, OR, AND, OR
        dialog->show();
        state.ResumeTiming();
        dialog->cmdQuery[0]->click();
        state.PauseTiming();
        found = w->records().RecordCount();
        if (!w->session().flags().QueryActive) {
            state.SkipWithError("the query found nothing");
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

// The headers index opened on the first page: a walk of up to 500 sections into its list.
void BM_HeadersIndex(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    int lines = 0;
    for (auto _ : state) {
        w->showHeadersIndex();
        state.PauseTiming();
        auto* headers = qobject_cast<frmHeaders*>(w->openWindow(QStringLiteral("frmHeaders")));
        if (!headers) {
            state.SkipWithError("the headers index did not open");
            break;
        }
        lines = headers->lstAll->count();
        delete headers;
        settle();
        state.ResumeTiming();
    }
    state.SetLabel(std::string("lines=") + std::to_string(lines));
}
BENCHMARK(BM_HeadersIndex)->Unit(benchmark::kMillisecond);

// "Find &First" of the note search for a text that only the last section's note holds.
void BM_NoteSearch(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    app::RecordSet& records = w->records();
    // The reader's note on the last section.
    records.MoveLast();
    const qint64 lastRow = records.currentRowId();
    records.writeNote(lastRow, QStringLiteral("Read this again with the ") + kRareWord + QStringLiteral(" passage."));
    records.MoveFirst();
    auto dialog = std::make_unique<frmNoteSearch>(w.get(), w->session(), *w);
    dialog->show();
    dialog->txtNoteSearch->setText(kRareWord);
    for (auto _ : state) {
        state.PauseTiming();
        records.MoveFirst();
        state.ResumeTiming();
        dialog->cmdNoteSearch_Click(0);
        state.PauseTiming();
        const bool landed = records.currentRowId() == lastRow;
        state.ResumeTiming();
        if (!landed) {
            state.SkipWithError("the note search did not find the note");
            break;
        }
    }
    dialog.reset();
    records.writeNote(lastRow, QString());
}
BENCHMARK(BM_NoteSearch)->Unit(benchmark::kMillisecond);

// Step 4 of the Feast wizard: its own record set opened on the sections holding the theme.
void BM_FeastSearch(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    auto wizard = std::make_unique<frmFeast>(w.get(), w->databaseName(), *w->cdlPrint);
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
    app::SessionFlags& flags;
};

void BM_SearchFindNext(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    app::RecordSet& records = w->records();
    const QString criterion = app::containsCriterion(QStringLiteral("body"), kRareWord);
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
    app::RecordSet& records = w->records();
    const QString criterion = app::containsCriterion(QStringLiteral("body"), kAbsentWord);
    const CompositionHeld held(*w);
    for (auto _ : state)
        records.FindFirst(criterion);
    if (!records.NoMatch())
        state.SkipWithError("FindFirst found the absent word");
}
BENCHMARK(BM_SearchFindFirstAbsent)->Unit(benchmark::kMillisecond);

void BM_SearchQuerySevenTexts(benchmark::State& state)
{
    auto w = openMainWindow();
    if (!opened(state, w))
        return;
    app::RecordSet& records = w->records();
    search::QueryTextArray texts = {QStringLiteral("mercy"), QStringLiteral("justice"), QStringLiteral("garden"),
                                    QStringLiteral("night"), QStringLiteral("truth"),   QStringLiteral("morning"),
                                    kRareWord};
    search::QueryJoinArray joins;
    for (size_t k = 0; k < joins.size(); ++k)
        joins[k] = k % 2 == 0 ? QStringLiteral("AND") : QStringLiteral("OR");
    const QString sql = search::MakeSQLString(texts, joins);
    int found = 0;
    const CompositionHeld held(*w);
    for (auto _ : state) {
        records.setRecordSource(sql);
        records.Refresh();
        state.PauseTiming();
        found = records.RecordCount();
        records.setRecordSource(app::kWholeBook);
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
    app::RecordSet& records = w->records();
    records.MoveLast();
    const qint64 lastRow = records.currentRowId();
    records.writeNote(lastRow, QStringLiteral("Read this again with the ") + kRareWord + QStringLiteral(" passage."));
    const QString criterion = app::containsCriterion(QStringLiteral("note"), kRareWord);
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
    records.writeNote(lastRow, QString());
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

// On that page, what the reader does most: a key typed into the note pane (a pane showing part
// of a huge note takes none), the pointer crossing the pane, and the pane painted again.
void BM_HugeFirstPageKeystroke(benchmark::State& state)
{
    const HugeFirstSection huge(int(state.range(0)));
    if (!huge.ok()) {
        state.SkipWithError("the huge text could not be written into the book");
        return;
    }
    auto w = openMainWindow();
    if (!opened(state, w))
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
    if (!huge.ok()) {
        state.SkipWithError("the huge text could not be written into the book");
        return;
    }
    auto w = openMainWindow();
    if (!opened(state, w))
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
    app::resetGlobals();
    app::InitGlobals();
    for (auto _ : state) {
        app::LoadSettings();
        app::SaveSettings();
    }
}
BENCHMARK(BM_LoadSaveSettings)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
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

    QApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("Velathra"));
    application.setQuitOnLastWindowClosed(false);
    // As the program itself starts: the window designs are measured for this dialog font.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    application.setFont(font);
    bench::QuietServices services;
    g_services = &services;
    frmMain::setEndProgramHook([] {});

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
