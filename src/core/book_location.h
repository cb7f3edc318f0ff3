#pragma once
// Where the book is: the search list of the places it is looked for, the one found, and which
// file the program opens as its book once the search list has found one. A start builds the
// list once and checks each candidate once, in order, up to the first that is there.
//
// A book in the reader's data folder (the first place of the search list) is opened as it is.
// Elsewhere:
// - a book still in the Access (Jet) format is converted into an SQLite book in the reader's
//   data folder, which later starts then open directly; the Access file is only ever read. When
//   the Access file is itself in the reader's data folder, it is first kept beside it under a new
//   name (korvin-access.mdb, korvin-access-2.mdb, ...), and the converted book takes its name;
// - the installed book is copied into the reader's data folder, so that every reader keeps notes
//   of their own and the installed file is never written.
// Either is written to a temporary file in the reader's data folder, made durable and then put in
// place by one rename or link, so that a kill, a crash or a full disk leaves no half book that a
// later start would open. The temporary files of a killed run are removed by a later start. Two
// programs started at once take turns (a lock on the reader's data folder), so that one book is
// placed and the original kept once.
//
// The Access file is read by velathra-convert, a process of its own with limits on its memory,
// time and output, so that a damaged or hostile file cannot crash, stall or exhaust the program.
//
// Nothing here shows anything: the window tells the reader what happened.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace core {

// The book's file name.
inline const QString kDatabaseName = QStringLiteral("korvin.mdb");

// Limits of one run of the converter.
struct ConversionLimits {
    int timeoutMs = 60000;
    // Of processor time: past it the converter is sent SIGXCPU, and killed a little later.
    int cpuSeconds = 30;
    qint64 memoryBytes = qint64(1) << 30;
    // Largest file the converter may write: this many times the Access file, at least 64 MiB.
    int outputFactor = 8;
    // The largest Access file converted: the converter holds the whole file in its memory. A
    // larger one is refused before it is read.
    qint64 largestFile = qint64(512) << 20;
    // The converter to run; empty for converterPath().
    QString program;
};

// While the converter runs, the caller's events are processed (the window is repainted and
// answers); these tell the window what is going on and ask it whether the reader cancelled.
struct ConversionWatch {
    std::function<void(const QString& accessFile)> started;
    std::function<bool()> cancelled;  // asked every few hundredths of a second
    std::function<void()> ended;
};

struct ConversionOutcome {
    bool ok = false;
    bool cancelled = false;
    QString reason;  // why the Access file was refused, one line
};

// The ten places where the book file is looked for, in order.
QStringList databaseCandidates();

// True when the file is a regular file (its links followed), whether it can be read or access is
// denied; false for a folder, a FIFO, a device, a missing file, a link that leads nowhere, a file
// in a missing folder or an invalid name. Nothing is opened.
bool FileExists(const QString& path);

// The book the search list found: the first candidate that exists (FileExists), and the list
// itself, which placing the book reads again (its first place is the reader's own book, its
// second the installed one).
struct FoundBook {
    QString path;
    QStringList candidates;
};
// Builds the search list and checks its candidates in order; nothing when none exists.
std::optional<FoundBook> findDatabase();

// What the program opens.
struct BookPlace {
    bool ok = false;
    QString path;        // the book to open
    QString notice;      // a notice to tell the reader, or empty
    QString failedFile;  // when !ok: the file the refusal names
    QString error;       // when !ok: why
};

// True when the file starts as an Access (Jet or ACE) database does.
bool isAccessFile(const QString& path);

// The converter executable: beside the program (the build folder), in the libexec folder of the
// install the program belongs to, or in the configured install's. Empty when there is none.
QString converterPath();

// Whether the converter runs under the memory limit of ConversionLimits: not in a build with
// AddressSanitizer, which cannot start under a limit on its address space.
bool converterMemoryLimited();

// Runs the converter on the Access file, writing the SQLite book into target (a new, empty file
// of the caller's). The target is left as it is; on failure the caller throws it away.
ConversionOutcome runConverter(const QString& accessPath, const QString& target,
                               const ConversionLimits& limits = ConversionLimits(),
                               const ConversionWatch& watch = ConversionWatch());

// Chooses, converts or copies the book to open, given the book the search list found.
BookPlace placeBook(const FoundBook& found, const ConversionLimits& limits = ConversionLimits(),
                    const ConversionWatch& watch = ConversionWatch());

// A book named when the program is started (velathra FILE) or dropped onto its window: it is
// opened instead of the one the search list finds. A book of this program is opened in place; one
// in the Access format is converted once into the reader's data folder, under givenBookTarget.
// Empty (the default): the search list is used.
void setGivenBook(const QString& path);
QString givenBook();
// Where the Access book at path is converted to: the reader's data folder, a name made of the
// file's own and a short mark of its full path, so that the same file opens the same converted
// book again and two files of one name never share one.
QString givenBookTarget(const QString& path);

// Removes the temporary files that a killed conversion or copy left in the folder (those that no
// running program holds).
void removeLeftovers(const QString& folder);

// The prefix and suffix of those temporary files' names; no candidate of the search list has
// such a name.
inline constexpr const char* kPartPrefix = ".korvin.mdb-";
inline constexpr const char* kPartSuffix = ".part";

}  // namespace core
