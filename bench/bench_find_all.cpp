// Find All: the window opened from its menu item with its list painted, and a change of the text
// (once the typing pause is over) to the repaint of its list, each held against the floors of the
// same run: one scan of tblMain on a plain connection with SQLite's own LIKE, returning what the
// list reads of each section it finds, plus a bare list view in a window of its own given the same
// lines and painted. Part of bench_operations.

#include "bench_support.h"

#include "core/book_location.h"
#include "core/search/find_all.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"
#include "gui/search/frmFindAll.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTest>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

// The text the window opens with ("mercy": 47 sections of the sample book), and the one typed
// instead ("the": all but eight sections).
const QString kOpenText = QStringLiteral("mercy");
const QString kChangedText = QStringLiteral("the");

// The book's copy in the run's working folder.
QString bookPath()
{
    return QDir::current().filePath(core::kDatabaseName);
}

// The reading window on its first page, shown and painted, the rest of its opening done, with
// the text in its find box.
std::unique_ptr<frmMain> readingWindow(const QString& find)
{
    auto w = bench::openMainWindow();
    if (w)
        w->txtFind->setText(find);
    return w;
}

frmFindAll* findAllWindow(frmMain& w)
{
    return qobject_cast<frmFindAll*>(w.openWindow(QStringLiteral("frmFindAll")));
}

// Waits for the window's search to end, then for its list to be painted with the whole result.
// A window shown whose list has not been painted since shown (painted.count() still shown) has
// its first paint to come, which shows the whole result; otherwise the view repaints once for
// the rows added last, and asked once more, it paints once all the same.
bool listPainted(benchmark::State& state, frmFindAll& window, const bench::PaintWatch& painted, int shown = -1)
{
    while (window.searching())
        QCoreApplication::processEvents();
    const int before = painted.count();
    if (before != shown)
        window.lstFound->viewport()->update();
    if (painted.waitSince(before))
        return true;
    state.SkipWithError("the list did not paint");
    return false;
}

void BM_FindAllOpen(benchmark::State& state)
{
    auto w = readingWindow(kOpenText);
    if (!w) {
        state.SkipWithError("the main window did not open on the book");
        return;
    }
    const bench::PaintWatch painted([](const QWidget* widget) { return bench::isViewportOf(widget, "lstFound"); });
    std::string listed;
    for (auto _ : state) {
        const int shown = painted.count();
        w->mnuFindAll->trigger();
        frmFindAll* window = findAllWindow(*w);
        if (!window) {
            state.SkipWithError("frmFindAll did not open");
            break;
        }
        if (!listPainted(state, *window, painted, shown))
            break;
        state.PauseTiming();
        listed = window->lblCount->text().toStdString();
        QTest::qWait(2 * frmFindAll::kMarksLaterMs);
        delete window;
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel(listed);
}
BENCHMARK(BM_FindAllOpen)->Unit(benchmark::kMillisecond);

void BM_FindAllChange(benchmark::State& state)
{
    auto w = readingWindow(kOpenText);
    if (!w) {
        state.SkipWithError("the main window did not open on the book");
        return;
    }
    w->mnuFindAll->trigger();
    frmFindAll* window = findAllWindow(*w);
    if (!window) {
        state.SkipWithError("frmFindAll did not open");
        return;
    }
    const bench::PaintWatch painted(window->lstFound->viewport());
    if (!listPainted(state, *window, painted))
        return;
    QTest::qWait(2 * frmFindAll::kMarksLaterMs);
    for (auto _ : state) {
        // Typed, and the pause over: the search and the repaint are what the reader waits for.
        state.PauseTiming();
        window->txtFindAll->setText(kChangedText);
        // The box shows what was typed long before the pause is over.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        window->searchNow();
        if (!listPainted(state, *window, painted))
            break;
        state.PauseTiming();
        state.SetLabel(window->lblCount->text().toStdString());
        window->txtFindAll->setText(kOpenText);
        window->searchNow();
        listPainted(state, *window, painted);
        // The marks on the page that follow the list's paint, of both texts.
        QTest::qWait(2 * frmFindAll::kMarksLaterMs);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FindAllChange)->Unit(benchmark::kMillisecond);

// The search of the list alone, for a text: the record set searched and every match counted,
// nothing shown. What the window adds to it is its own.
void BM_FindAllSearch(benchmark::State& state, const char* word)
{
    auto w = readingWindow(QString::fromLatin1(word));
    if (!w) {
        state.SkipWithError("the main window did not open on the book");
        return;
    }
    core::search::FindAllRequest request;
    request.typed = QString::fromLatin1(word);
    std::string counted;
    for (auto _ : state) {
        core::search::FindAll search(request);
        search.run(w->records());
        state.PauseTiming();
        counted = search.countLine(false).toStdString();
        state.ResumeTiming();
    }
    state.SetLabel(counted);
}
BENCHMARK_CAPTURE(BM_FindAllSearch, mercy, "mercy")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindAllSearch, the, "the")->Unit(benchmark::kMillisecond);

// ---- floors ----------------------------------------------------------------------------------

// One scan of tblMain with SQLite's own LIKE, returning the rowid, ID, number, page and text of
// each section that holds the word, every text read.
void BM_Floor_ScanFindAll(benchmark::State& state, const char* word)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(bookPath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open the book");
        sqlite3_close_v2(db);
        return;
    }
    const std::string sql = std::string("SELECT rowid, ID, roman, page, body FROM tblMain WHERE body LIKE '%") + word +
                            "%' ORDER BY rowid";
    int found = 0;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr);
        found = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(st, 4));
            benchmark::DoNotOptimize(sqlite3_column_bytes(st, 4));
            ++found;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    state.SetLabel("sections=" + std::to_string(found));
}
BENCHMARK_CAPTURE(BM_Floor_ScanFindAll, mercy, "mercy")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Floor_ScanFindAll, the, "the")->Unit(benchmark::kMillisecond);

// The lines the window lists for a text, and the size and font of its list.
struct Listed {
    QStringList lines;
    QSize size;
    QFont font;
};

Listed listedFor(const QString& text)
{
    Listed listed;
    auto w = readingWindow(text);
    if (!w)
        return listed;
    w->mnuFindAll->trigger();
    frmFindAll* window = findAllWindow(*w);
    if (!window)
        return listed;
    window->searchNow();
    for (int row = 0; row < window->search()->sections().size(); ++row)
        listed.lines << window->search()->line(row).text;
    listed.size = window->lstFound->size();
    listed.font = window->lstFound->font();
    return listed;
}

// The bare list's delegate: Qt's own, counting the lines it paints, so that the floor is known to
// have painted the lines it was given rather than an empty list.
class CountingDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        ++painted;
        QStyledItemDelegate::paint(painter, option, index);
    }
    mutable int painted = 0;
};

// The bare list: a list view alone in its window, of the size and font of the window's list, one
// line per item, made and shown (range 0) with the lines of the opening text, or (range 1) shown
// with those and given the lines of the changed text. A list view given new lines lays them out
// only after its next paint (which would show none of them); the floor lays them out at once, so
// that its one paint shows them.
void BM_Floor_PaintFindAllList(benchmark::State& state)
{
    const bool change = state.range(0) == 1;
    const Listed first = listedFor(kOpenText);
    const Listed changed = change ? listedFor(kChangedText) : Listed();
    QCoreApplication::processEvents();
    if (first.lines.isEmpty()) {
        state.SkipWithError("no lines listed");
        return;
    }
    const bench::PaintWatch painted([](const QWidget* widget) { return bench::isViewportOf(widget, "floorFindAll"); });
    auto make = [&] {
        auto* view = new QListView;
        view->setObjectName(QStringLiteral("floorFindAll"));
        view->setUniformItemSizes(true);
        view->setItemDelegate(new CountingDelegate(view));
        view->setFont(first.font);
        view->resize(first.size);
        view->setModel(new QStringListModel(first.lines, view));
        return view;
    };
    auto delegate = [](QListView* view) { return static_cast<CountingDelegate*>(view->itemDelegate()); };
    QListView* kept = change ? make() : nullptr;
    if (kept) {
        kept->show();
        painted.waitSince(0);
    }
    for (auto _ : state) {
        const int before = painted.count();
        QListView* view = kept;
        if (change) {
            delegate(view)->painted = 0;
            static_cast<QStringListModel*>(view->model())->setStringList(changed.lines);
            view->doItemsLayout();
        } else {
            view = make();
            view->show();
        }
        const bool shown = painted.waitSince(before) && delegate(view)->painted > 0;
        state.PauseTiming();
        if (change)
            static_cast<QStringListModel*>(view->model())->setStringList(first.lines);
        else
            delete view;
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (!shown) {
            state.SkipWithError("the list did not paint its lines");
            break;
        }
    }
    delete kept;
}
BENCHMARK(BM_Floor_PaintFindAllList)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
