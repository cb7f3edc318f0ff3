// A paste the note pane refuses: five million characters in one line, which the pane would take
// minutes to lay out, refused with a message; then the key the reader types right after it,
// which must be answered within a frame. Part of bench_operations (its main runs these too).

#include "bench_support.h"

#include "core/reader_settings.h"
#include "core/settings.h"
#include "gui/platform/text_box.h"
#include "gui/reading/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The main window on the bench's book, its first page shown, the note pane holding the focus.
std::unique_ptr<frmMain> windowWithNotePane()
{
    core::readerSettings().reset();
    core::LoadSettings();
    auto w = std::make_unique<frmMain>();
    if (!w->Form_Load())
        return nullptr;
    w->show();
    if (!w->openRecordSet())
        return nullptr;
    bench::completeOpening(*w);
    w->txtNote->setFocus();
    w->grab();
    return w;
}

const QString& fiveMillion()
{
    static const QString text(5000000, QLatin1Char('x'));
    return text;
}

// The paste and its refusal, told.
void BM_HugePasteRefused(benchmark::State& state)
{
    auto w = windowWithNotePane();
    if (!w) {
        state.SkipWithError("the main window did not open on the book");
        return;
    }
    QGuiApplication::clipboard()->setText(fiveMillion());
    const QString before = w->txtNote->text();
    for (auto _ : state) {
        w->txtNote->paste();
        w->txtNote->grab();
    }
    if (w->txtNote->text() != before)
        state.SkipWithError("the paste was not refused");
}
BENCHMARK(BM_HugePasteRefused)->Unit(benchmark::kMillisecond);

// The key typed right after the refused paste, and the pane painted with it.
void BM_HugePasteRefusedThenKey(benchmark::State& state)
{
    auto w = windowWithNotePane();
    if (!w) {
        state.SkipWithError("the main window did not open on the book");
        return;
    }
    QGuiApplication::clipboard()->setText(fiveMillion());
    platform::TextBox* note = w->txtNote;
    for (auto _ : state) {
        state.PauseTiming();
        note->paste();
        state.ResumeTiming();
        QTest::keyClick(note, Qt::Key_K);
        note->grab();
    }
    if (note->text().size() > 1000000)
        state.SkipWithError("the paste was not refused");
    // What was typed goes with the window, unwritten.
}
BENCHMARK(BM_HugePasteRefusedThenKey)->Unit(benchmark::kMillisecond);

}  // namespace
