// File > Import Notes, through the core's import: the notes of a copy of the book in which every
// note was changed, brought into the book (each joined with the note there), against the floor of
// SQLite alone reading the other file's notes and writing as many rows into the book in one
// transaction. Both work on books of their own beside the benchmark's copy, which they leave as
// it was; before each repetition the book gets its own notes back, untimed.

#include "core/commands/note_import.h"

#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace {

// The benchmark's book (in its working folder, where bench_operations put it) copied twice: this
// book with 1,000 notes spread over it (every note of the sample book), and the other copy, in
// which each of those notes is changed.
class ImportBooks {
public:
    ImportBooks()
    {
        const QDir work = QDir::current();
        here = work.filePath(QStringLiteral("import-here.mdb"));
        other = work.filePath(QStringLiteral("import-other.mdb"));
        const QString book = work.filePath(QStringLiteral("korvin.mdb"));
        QFile::remove(here);
        QFile::remove(other);
        m_ok = QFile::copy(book, here) && QFile::copy(book, other) && spread(here, "'A thought of mine on this section,'") &&
               spread(other, "'A thought from the other copy on section ' || rowid || ','");
    }
    ~ImportBooks()
    {
        QFile::remove(here);
        QFile::remove(other);
    }
    bool ok() const { return m_ok; }
    // Gives this book its notes back as they were before any import, outside the timing; false
    // (the benchmark told) when that failed.
    bool resetUntimed(benchmark::State& state) const
    {
        state.PauseTiming();
        const bool reset = exec(here, "UPDATE tblMain SET note = " + std::string(kHere) + " WHERE note IS NOT NULL");
        state.ResumeTiming();
        if (!reset)
            state.SkipWithError("the book's notes could not be put back");
        return reset;
    }

    QString here;
    QString other;

private:
    static constexpr const char* kHere = "'A thought of mine on this section,' || char(13) || char(10) || 'and a second line to it.'";

    static bool exec(const QString& path, const std::string& sql)
    {
        sqlite3* db = nullptr;
        bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                  sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close_v2(db);
        return ok;
    }
    // Every k-th row, the first 1,000 of them, as the all-notes benchmark spreads its notes.
    static bool spread(const QString& path, const char* firstLine)
    {
        return exec(path, std::string("UPDATE tblMain SET note = ") + firstLine +
                              " || char(13) || char(10) || 'and a second line to it.' WHERE rowid IN (SELECT rowid FROM "
                              "tblMain WHERE (rowid % max(1, (SELECT count(*) FROM tblMain) / 1000)) = 0 ORDER BY rowid "
                              "LIMIT 1000)");
    }

    bool m_ok = false;
};

void BM_ImportNotes(benchmark::State& state)
{
    const ImportBooks books;
    if (!books.ok()) {
        state.SkipWithError("the books for the import could not be written");
        return;
    }
    int joined = 0;
    for (auto _ : state) {
        if (!books.resetUntimed(state))
            break;
        const core::commands::NoteImport outcome = core::commands::importNotes(books.here, books.other);
        if (!outcome.ok) {
            state.SkipWithError(outcome.error.toStdString().c_str());
            break;
        }
        joined = outcome.joined;
    }
    state.SetLabel("joined=" + std::to_string(joined));
}
BENCHMARK(BM_ImportNotes)->Unit(benchmark::kMillisecond);

// The floor: the other file opened read only and its notes read by one statement; this book
// opened, and a row written for each note, in one transaction, durably as the program writes.
void BM_Floor_ImportNotes(benchmark::State& state)
{
    const ImportBooks books;
    if (!books.ok()) {
        state.SkipWithError("the books for the import could not be written");
        return;
    }
    int written = 0;
    for (auto _ : state) {
        if (!books.resetUntimed(state))
            break;
        sqlite3* from = nullptr;
        sqlite3* into = nullptr;
        sqlite3_open_v2(QFile::encodeName(books.other).constData(), &from, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_open_v2(QFile::encodeName(books.here).constData(), &into, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(into, "PRAGMA synchronous = FULL; BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* read = nullptr;
        sqlite3_stmt* write = nullptr;
        sqlite3_prepare_v2(from,
                           "SELECT rowid, note FROM tblMain WHERE note IS NOT NULL AND "
                           "trim(CAST(note AS TEXT), ' ' || char(9) || char(10) || char(13)) <> '' ORDER BY rowid",
                           -1, &read, nullptr);
        sqlite3_prepare_v2(into, "UPDATE tblMain SET note = ?1 WHERE rowid = ?2", -1, &write, nullptr);
        written = 0;
        while (sqlite3_step(read) == SQLITE_ROW) {
            sqlite3_bind_text(write, 1, reinterpret_cast<const char*>(sqlite3_column_text(read, 1)),
                              sqlite3_column_bytes(read, 1), SQLITE_TRANSIENT);
            sqlite3_bind_int64(write, 2, sqlite3_column_int64(read, 0));
            if (sqlite3_step(write) == SQLITE_DONE)
                ++written;
            sqlite3_reset(write);
        }
        sqlite3_finalize(read);
        sqlite3_finalize(write);
        const bool committed = sqlite3_exec(into, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close_v2(from);
        sqlite3_close_v2(into);
        if (!committed) {
            state.SkipWithError("the floor's transaction failed");
            break;
        }
    }
    state.SetLabel("written=" + std::to_string(written));
}
BENCHMARK(BM_Floor_ImportNotes)->Unit(benchmark::kMillisecond);

}  // namespace
